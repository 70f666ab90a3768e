#include "app/program/locations.h"

#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

constexpr wchar_t kPerUserName[] = L"Repliqo";
// What the per-user folder takes over from the program folder on first use.
constexpr const wchar_t* kUserEntries[] = {L"config.ini", L"bin\\config.ini", L"data"};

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

std::wstring ResolveUserPath(const std::string& configured) {
  const std::wstring path = tk::WideFrom936(configured);
  if (tk::IsBlank(path) || tk::IsRootedPath(path)) return path;
  return UserFile(path);
}

}  // namespace app
