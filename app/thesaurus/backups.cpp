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

bool IsBackupName(const std::wstring& name) {
  // Thesaurus-YYYYMMDD-HHMMSS-mmm.db, as BackUpThesaurus names them; nothing else is ours.
  static const wchar_t kForm[] = L"Thesaurus-########-######-###.db";
  if (name.size() != sizeof kForm / sizeof kForm[0] - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (kForm[i] == L'#' ? (name[i] < L'0' || name[i] > L'9') : name[i] != kForm[i]) return false;
  }
  return true;
}

namespace {

// The names in the backup folder that match the pattern and pass the test, sorted.
std::vector<std::wstring> NamesInBackupFolder(const std::wstring& folder, const wchar_t* pattern,
                                              bool (*ours)(const std::wstring&)) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ours(name)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The names hold the time at fixed width, so their order is the order of the backups.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsBackupBeingWritten(const std::wstring& name) {
  const std::wstring suffix = tk::TemporaryBeside(L"");
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
         IsBackupName(name.substr(0, name.size() - suffix.size()));
}

// Whether the file can be opened for reading (a backup that cannot is no backup).
bool Readable(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

std::vector<std::wstring> ReadableBackups(const std::wstring& folder, const std::vector<std::wstring>& names) {
  std::vector<std::wstring> paths;
  for (const std::wstring& name : names) {
    std::wstring path = folder + L"\\" + name;
    if (Readable(path)) paths.push_back(std::move(path));
  }
  return paths;
}

// Removes the oldest backups beyond kBackupsKept. Only what can be read counts as a backup;
// while the names alone are no more than that, no file needs opening to tell.
void PruneFolder(const std::wstring& folder) {
  const std::vector<std::wstring> names = NamesInBackupFolder(folder, L"Thesaurus-*.db", IsBackupName);
  if (names.size() <= kBackupsKept) return;
  std::vector<std::wstring> backups = ReadableBackups(folder, names);
  for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) DeleteFileW((backups[i]).c_str());
}

}  // namespace

std::vector<std::wstring> ListBackups(const std::wstring& thesaurusPath) {
  const std::wstring folder = BackupFolder(thesaurusPath);
  return ReadableBackups(folder, NamesInBackupFolder(folder, L"Thesaurus-*.db", IsBackupName));
}

void PruneBackups(const std::wstring& thesaurusPath) {
  if (!tk::IsBlank(thesaurusPath)) PruneFolder(BackupFolder(thesaurusPath));
}

bool BackUpThesaurus(const std::wstring& thesaurusPath, unsigned long* error, std::optional<std::string>* copied,
                     Pruning pruning) {
  DWORD ignored = 0;
  DWORD& failure = error ? *error : ignored;
  if (tk::IsBlank(thesaurusPath) || GetFileAttributesW(thesaurusPath.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::string bytes;
  if (!tk::ReadExistingFile(thesaurusPath, &bytes)) {
    failure = GetLastError();
    return false;
  }
  const std::wstring folder = BackupFolder(thesaurusPath);
  CreateDirectoryW((folder).c_str(), nullptr);
  SYSTEMTIME t;
  GetLocalTime(&t);
  // The copy is written under a temporary name, flushed, and only then named as a backup:
  // a backup name never holds a cut copy, whenever the process ends.
  for (int extra = 0; extra < 1000; ++extra) {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\Thesaurus-%04u%02u%02u-%02u%02u%02u-%03u.db", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, (t.wMilliseconds + extra) % 1000u);
    const std::wstring target = folder + name;
    // Two backups within one millisecond: the second takes the next free name.
    if (GetFileAttributesW((target).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const std::wstring temporary = tk::TemporaryBeside(target);
    failure = tk::WriteFileDurably(temporary, bytes);
    if (failure == ERROR_SUCCESS && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
      failure = GetLastError();
    if (failure != ERROR_SUCCESS) {
      DeleteFileW(temporary.c_str());
      if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) continue;  // taken meanwhile
      return false;
    }
    if (pruning == Pruning::Now) PruneFolder(folder);
    if (copied) *copied = std::move(bytes);
    return true;
  }
  failure = ERROR_FILE_EXISTS;
  return false;
}

void RemoveLeftovers(const std::wstring& thesaurusPath, const std::wstring& workingCopy) {
  if (!tk::IsBlank(thesaurusPath)) {
    DeleteFileW((tk::TemporaryBeside(thesaurusPath)).c_str());
    const std::wstring folder = BackupFolder(thesaurusPath);
    for (const std::wstring& name : NamesInBackupFolder(folder, L"Thesaurus-*.db*", IsBackupBeingWritten))
      DeleteFileW((folder + L"\\" + name).c_str());
  }
  if (!tk::IsBlank(workingCopy)) {
    DeleteFileW((workingCopy).c_str());
    DeleteFileW((tk::TemporaryBeside(workingCopy)).c_str());
  }
}

}  // namespace app
