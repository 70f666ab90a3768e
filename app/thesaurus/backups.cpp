#include "app/thesaurus/backups.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string BackupFolder(const std::string& thesaurusPath) { return FolderOf(thesaurusPath) + "\\backup"; }

bool IsBackupName(const std::string& name) {
  // Thesaurus-YYYYMMDD-HHMMSS-mmm.db, as BackUpThesaurus names them; nothing else is ours.
  static const char kForm[] = "Thesaurus-########-######-###.db";
  if (name.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (kForm[i] == '#' ? (name[i] < '0' || name[i] > '9') : name[i] != kForm[i]) return false;
  }
  return true;
}

namespace {

// The names in the backup folder that match the pattern and pass the test, sorted.
std::vector<std::string> NamesInBackupFolder(const std::string& folder, const char* pattern, bool (*ours)(const std::string&)) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(tk::WideFrom936(folder + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = tk::To936(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ours(name)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The names hold the time at fixed width, so their order is the order of the backups.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsBackupBeingWritten(const std::string& name) {
  const std::string suffix = tk::TemporaryBeside("");
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
         IsBackupName(name.substr(0, name.size() - suffix.size()));
}

// Whether the file can be opened for reading (a backup that cannot is no backup).
bool Readable(const std::string& path) {
  HANDLE f = CreateFileW(tk::WideFrom936(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

}  // namespace

std::vector<std::string> ListBackups(const std::string& thesaurusPath) {
  const std::string folder = BackupFolder(thesaurusPath);
  std::vector<std::string> paths;
  for (const std::string& name : NamesInBackupFolder(folder, "Thesaurus-*.db", IsBackupName)) {
    std::string path = folder + "\\" + name;
    if (Readable(path)) paths.push_back(std::move(path));
  }
  return paths;
}

bool BackUpThesaurus(const std::string& thesaurusPath) {
  if (tk::IsBlank(thesaurusPath) || GetFileAttributesW(tk::WideFrom936(thesaurusPath).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::string bytes;
  if (!tk::ReadExistingFile(thesaurusPath, &bytes)) return false;
  const std::string folder = BackupFolder(thesaurusPath);
  CreateDirectoryW(tk::WideFrom936(folder).c_str(), nullptr);
  SYSTEMTIME t;
  GetLocalTime(&t);
  // The copy is written under a temporary name, flushed, and only then named as a backup:
  // a backup name never holds a cut copy, whenever the process ends.
  for (int extra = 0; extra < 1000; ++extra) {
    char name[64];
    std::snprintf(name, sizeof name, "\\Thesaurus-%04u%02u%02u-%02u%02u%02u-%03u.db", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, (t.wMilliseconds + extra) % 1000u);
    const std::string target = folder + name;
    // Two backups within one millisecond: the second takes the next free name.
    if (GetFileAttributesW(tk::WideFrom936(target).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const std::string temporary = tk::TemporaryBeside(target);
    if (tk::WriteFileDurably(temporary, bytes) != ERROR_SUCCESS ||
        !MoveFileExW(tk::WideFrom936(temporary).c_str(), tk::WideFrom936(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      DeleteFileW(tk::WideFrom936(temporary).c_str());
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;  // taken meanwhile
      return false;
    }
    std::vector<std::string> backups = ListBackups(thesaurusPath);
    for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) DeleteFileW(tk::WideFrom936(backups[i]).c_str());
    return true;
  }
  return false;
}

void RemoveLeftovers(const std::string& thesaurusPath, const std::string& workingCopy) {
  if (!tk::IsBlank(thesaurusPath)) {
    DeleteFileW(tk::WideFrom936(tk::TemporaryBeside(thesaurusPath)).c_str());
    const std::string folder = BackupFolder(thesaurusPath);
    for (const std::string& name : NamesInBackupFolder(folder, "Thesaurus-*.db*", IsBackupBeingWritten))
      DeleteFileW(tk::WideFrom936(folder + "\\" + name).c_str());
  }
  if (!tk::IsBlank(workingCopy)) {
    DeleteFileW(tk::WideFrom936(workingCopy).c_str());
    DeleteFileW(tk::WideFrom936(tk::TemporaryBeside(workingCopy)).c_str());
  }
}

}  // namespace app
