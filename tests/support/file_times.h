#pragma once
// A file's time of last writing, read and given back, as sync tools and restores do after
// changing a file: a change that only its content can tell.
#include <windows.h>

#include <string>

namespace e2e {

inline FILETIME WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

inline bool SetWriteTime(const std::wstring& path, const FILETIME& time) {
  HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetFileTime(f, nullptr, nullptr, &time) != 0;
  CloseHandle(f);
  return ok;
}

}  // namespace e2e
