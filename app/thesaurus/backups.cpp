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

std::vector<std::string> ListBackups(const std::string& thesaurusPath) {
  const std::string folder = BackupFolder(thesaurusPath);
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(tk::WideFrom936(folder + "\\Thesaurus-*.db").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(tk::To936(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The names hold the time at fixed width, so their order is the order of the backups.
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = folder + "\\" + n;
  return names;
}

bool BackUpThesaurus(const std::string& thesaurusPath) {
  if (tk::IsBlank(thesaurusPath) || GetFileAttributesW(tk::WideFrom936(thesaurusPath).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const std::string folder = BackupFolder(thesaurusPath);
  CreateDirectoryW(tk::WideFrom936(folder).c_str(), nullptr);
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::string target;
  // Two backups within one millisecond: the second takes the next free name.
  for (int extra = 0;; ++extra) {
    char name[64];
    std::snprintf(name, sizeof name, "\\Thesaurus-%04u%02u%02u-%02u%02u%02u-%03u.db", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, (t.wMilliseconds + extra) % 1000u);
    target = folder + name;
    if (GetFileAttributesW(tk::WideFrom936(target).c_str()) == INVALID_FILE_ATTRIBUTES || extra >= 999) break;
  }
  if (!tk::CopyFileDurably(thesaurusPath, target)) {
    DeleteFileW(tk::WideFrom936(target).c_str());
    return false;
  }
  std::vector<std::string> backups = ListBackups(thesaurusPath);
  for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) DeleteFileW(tk::WideFrom936(backups[i]).c_str());
  return true;
}

}  // namespace app
