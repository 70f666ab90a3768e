#include "app/thesaurus/backups.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"

namespace app {

namespace {

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

}  // namespace

std::wstring BackupFolder(const std::wstring& thesaurusPath) { return FolderOf(thesaurusPath) + L"\\backup"; }

std::vector<std::wstring> ListBackups(const std::wstring& thesaurusPath) {
  const std::wstring folder = BackupFolder(thesaurusPath);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\Thesaurus-*.db").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The names hold the time at fixed width, so their order is the order of the backups.
  std::sort(names.begin(), names.end());
  for (std::wstring& n : names) n = folder + L"\\" + n;
  return names;
}

bool BackUpThesaurus(const std::wstring& thesaurusPath) {
  if (tk::IsBlank(thesaurusPath) || GetFileAttributesW(thesaurusPath.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const std::wstring folder = BackupFolder(thesaurusPath);
  CreateDirectoryW(folder.c_str(), nullptr);
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::wstring target;
  // Two backups within one millisecond: the second takes the next free name.
  for (int extra = 0;; ++extra) {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\Thesaurus-%04u%02u%02u-%02u%02u%02u-%03u.db", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, (t.wMilliseconds + extra) % 1000u);
    target = folder + name;
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES || extra >= 999) break;
  }
  if (!tk::CopyFileDurably(thesaurusPath, target)) {
    DeleteFileW(target.c_str());
    return false;
  }
  std::vector<std::wstring> backups = ListBackups(thesaurusPath);
  for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) DeleteFileW(backups[i].c_str());
  return true;
}

}  // namespace app
