#include "toolkit/base/files.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "toolkit/base/durable_file.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/ini_file.h"
#include "toolkit/base/system_library.h"
#include "toolkit/base/text.h"

namespace tk {

std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  if (!ReadExistingFile(path, &bytes)) bytes.clear();
  return bytes;
}

OpenedToRead OpenToReadWhole(const std::wstring& path, FileHandle* file, size_t* size) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? OpenedToRead::Missing
                                                                                            : OpenedToRead::Unreadable;
  file->reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER length{};
  if (!*file || !GetFileSizeEx(file->get(), &length) || length.QuadPart > 0x7FFFFFFF) return OpenedToRead::Unreadable;
  *size = static_cast<size_t>(length.QuadPart);
  return OpenedToRead::Open;
}

bool ReadExactly(HANDLE file, char* to, size_t size) {
  size_t total = 0;
  while (total < size) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - total, 1u << 24));
    if (!ReadFile(file, to + total, chunk, &done, nullptr) || done == 0) return false;
    total += done;
  }
  return true;
}

bool ReadExistingFile(const std::wstring& path, std::string* bytes) {
  bytes->clear();
  FileHandle f;
  size_t size = 0;
  switch (OpenToReadWhole(path, &f, &size)) {
    case OpenedToRead::Missing: return true;
    case OpenedToRead::Unreadable: return false;
    case OpenedToRead::Open: break;
  }
  bytes->resize(size);
  return ReadExactly(f.get(), bytes->data(), size);
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  size_t total = 0;
  while (total < bytes.size()) {
    DWORD done = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - total, 1u << 24));
    if (!WriteFile(f.get(), bytes.data() + total, chunk, &done, nullptr) || done == 0) return false;
    total += done;
  }
  return true;
}

bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

void RemoveFolderTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (find) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(child);
      } else {
        // Only a read-only file needs its attributes changed first: for the others that
        // would be one more open of each file, which costs as much as the delete.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find.get(), &found));
    find.reset();
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

bool RenameFile(const std::wstring& from, const std::wstring& to) {
  return MoveFileW(from.c_str(), to.c_str()) != 0;
}

std::string BytesToText(const std::string& bytes) {
  size_t end = bytes.find('\0');
  return end == std::string::npos ? bytes : bytes.substr(0, end);
}

bool IsBlank(const std::string& text) {
  for (unsigned char c : text)
    if (c > 32) return false;
  return true;
}

bool IsBlank(const std::wstring& path) {
  for (wchar_t c : path)
    if (c > 32) return false;
  return true;
}

std::string IniRead(const std::wstring& file, const std::string& section, const std::string& key) {
  if (IsBlank(file) || IsBlank(section) || IsBlank(key)) return {};
  return IniFile(ReadWholeFile(file)).Value(section, key);
}

namespace {

// Applies the edit to the file's bytes and saves them atomically; a file that exists but
// cannot be read is left alone rather than replaced by the edit alone.
template <typename Edit>
bool EditIniFile(const std::wstring& file, Edit edit) {
  std::string bytes;
  if (!ReadExistingFile(file, &bytes)) return false;
  IniFile ini(std::move(bytes));
  if (!edit(ini)) return true;
  return static_cast<bool>(SaveFileAtomically(file, ini.Bytes()));
}

}  // namespace

bool IniWrite(const std::wstring& file, const std::string& section, const std::string& key, const std::string& value) {
  return EditIniFile(file, [&](IniFile& ini) { return !ini.SetValue(section, key, value).empty(); });
}

bool IniDeleteSection(const std::wstring& file, const std::string& section) {
  return EditIniFile(file, [&](IniFile& ini) { return !ini.DeleteSection(section).empty(); });
}

std::wstring RunDirectory() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring dir(path, n < MAX_PATH * 4 ? n : 0);  // a cut path names no folder
  size_t slash = dir.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash);
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void ShellOpen(const std::wstring& file, const std::wstring& parameters) {
  static const SystemFunction<decltype(::ShellExecuteW)> shellExecute{ShellLibrary(), "ShellExecuteW", nullptr};
  shellExecute(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace tk
