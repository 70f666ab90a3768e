#include "app/program/locations.h"

#include <windows.h>

#include "app/program/resource_ids.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

constexpr wchar_t kPerUserName[] = L"Repliqo";
// What the per-user folder takes over from the program folder on first use.
constexpr const wchar_t* kUserEntries[] = {L"config.ini", L"bin\\config.ini", L"data"};

// The user files a start gives their samples, with the program's built-in copy of each.
struct Sample {
  const char* relative;
  int resource;
};
constexpr Sample kSamples[] = {{"config.ini", IDR_DEFAULT_CONFIG}, {kDefaultThesaurus, IDR_DEFAULT_THESAURUS}};

std::string BuiltInCopy(int resource) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(self, found)) : std::string();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ParentOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

struct UserFiles {
  std::wstring folder;
  bool perUser = false;
};

UserFiles DecideUserFiles() {
  const std::wstring& program = ProgramFolder();
  bool writable = tk::IsFolderWritable(program);
  UserFiles files;
  std::wstring perUser = writable ? std::wstring() : tk::PerUserFolder(kPerUserName);
  // Without a per-user folder the program folder is all there is: writes fail as before.
  files.perUser = !perUser.empty();
  files.folder = files.perUser ? perUser : program;
  if (files.perUser && tk::MakeFolders(files.folder + L"\\bin")) {
    for (const wchar_t* entry : kUserEntries) tk::CopyMissing(program + L"\\" + entry, files.folder + L"\\" + entry);
  }
  return files;
}

const UserFiles& TheUserFiles() {
  static const UserFiles files = DecideUserFiles();
  return files;
}

std::wstring Join(const std::wstring& folder, const std::wstring& relative) {
  std::wstring rest = relative;
  while (rest.compare(0, 2, L".\\") == 0 || rest.compare(0, 2, L"./") == 0) rest.erase(0, 2);
  while (!rest.empty() && (rest[0] == L'\\' || rest[0] == L'/')) rest.erase(0, 1);
  return folder + L"\\" + rest;
}

}  // namespace

const std::wstring& ProgramFolder() {
  static const std::wstring folder = tk::RunDirectory();
  return folder;
}

const std::wstring& UserFilesFolder() { return TheUserFiles().folder; }
bool UserFilesArePerUser() { return TheUserFiles().perUser; }

std::wstring ProgramFile(const std::wstring& relative) { return Join(ProgramFolder(), relative); }
std::wstring UserFile(const std::wstring& relative) { return Join(UserFilesFolder(), relative); }

bool PrepareUserFiles() {
  bool builtIn = false;
  tk::MakeFolders(UserFile(L"bin"));
  for (const Sample& sample : kSamples) {
    const std::wstring relative = tk::WideFrom936(sample.relative);
    const std::wstring target = UserFile(relative);
    if (Exists(target)) continue;
    tk::MakeFolders(ParentOf(target));
    const std::wstring shipped = ProgramFile(std::wstring(kDefaultsFolder) + L"\\" + relative);
    if (Exists(shipped) && tk::CopyMissing(shipped, target)) continue;
    // Without the program folder's defaults: the copy built in, written only where still missing.
    if (!Exists(target) && tk::WriteWholeFile(target, BuiltInCopy(sample.resource))) builtIn = true;
  }
  return builtIn;
}

std::wstring ResolveUserPath(const std::string& configured) {
  const std::wstring path = tk::WideFrom936(configured);
  if (tk::IsBlank(path) || tk::IsRootedPath(path)) return path;
  return UserFile(path);
}

}  // namespace app
