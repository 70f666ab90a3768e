#include "app/program/locations.h"

#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"

namespace app {

namespace {

constexpr char kPerUserName[] = "Repliqo";
// What the per-user folder takes over from the program folder on first use.
constexpr const char* kUserEntries[] = {"config.ini", "bin\\config.ini", "data"};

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

std::string ResolveUserPath(const std::string& configured) {
  if (tk::IsBlank(configured) || tk::IsRootedPath(configured)) return configured;
  return UserFile(configured);
}

}  // namespace app
