#include "app/program/locations.h"

#include <windows.h>

#include "app/program/resource_ids.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

constexpr char kPerUserName[] = "Repliqo";
// What the per-user folder takes over from the program folder on first use.
constexpr const char* kUserEntries[] = {"config.ini", "bin\\config.ini", "data"};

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

bool Exists(const std::string& path) {
  return GetFileAttributesW(tk::WideFrom936(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ParentOf(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

struct UserFiles {
  std::string folder;
  bool perUser = false;
};

UserFiles DecideUserFiles() {
  const std::string& program = ProgramFolder();
  bool writable = tk::IsFolderWritable(program);
  UserFiles files;
  std::string perUser = writable ? std::string() : tk::PerUserFolder(kPerUserName);
  // Without a per-user folder the program folder is all there is: writes fail as before.
  files.perUser = !perUser.empty();
  files.folder = files.perUser ? perUser : program;
  if (files.perUser && tk::MakeFolders(files.folder + "\\bin")) {
    for (const char* entry : kUserEntries) tk::CopyMissing(program + "\\" + entry, files.folder + "\\" + entry);
  }
  return files;
}

const UserFiles& TheUserFiles() {
  static const UserFiles files = DecideUserFiles();
  return files;
}

std::string Join(const std::string& folder, const std::string& relative) {
  std::string rest = relative;
  while (rest.compare(0, 2, ".\\") == 0 || rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
  return folder + "\\" + rest;
}

}  // namespace

const std::string& ProgramFolder() {
  static const std::string folder = tk::RunDirectory();
  return folder;
}

const std::string& UserFilesFolder() { return TheUserFiles().folder; }
bool UserFilesArePerUser() { return TheUserFiles().perUser; }

std::string ProgramFile(const std::string& relative) { return Join(ProgramFolder(), relative); }
std::string UserFile(const std::string& relative) { return Join(UserFilesFolder(), relative); }

bool PrepareUserFiles() {
  bool builtIn = false;
  tk::MakeFolders(UserFile("bin"));
  for (const Sample& sample : kSamples) {
    const std::string target = UserFile(sample.relative);
    if (Exists(target)) continue;
    tk::MakeFolders(ParentOf(target));
    const std::string shipped = ProgramFile(std::string(kDefaultsFolder) + "\\" + sample.relative);
    if (Exists(shipped) && tk::CopyMissing(shipped, target)) continue;
    // Without the program folder's defaults: the copy built in, written only where still missing.
    if (!Exists(target) && tk::WriteWholeFile(target, BuiltInCopy(sample.resource))) builtIn = true;
  }
  return builtIn;
}

std::string ResolveUserPath(const std::string& configured) {
  if (tk::IsBlank(configured) || tk::IsRootedPath(configured)) return configured;
  return UserFile(configured);
}

}  // namespace app
