#include "engine/transfer_steps.h"

#include <winsock2.h>

#include <vector>

#include "engine/task_setup.h"

namespace xl {

std::wstring QueryHeader(HINTERNET request, DWORD which) {
  DWORD bytes = 0;
  HttpQueryInfoW(request, which, nullptr, &bytes, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::wstring();
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, which, text.data(), &bytes, nullptr)) return std::wstring();
  return std::wstring(text.data());
}

int64_t ParseLength(const std::wstring& text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

bool ParseContentRange(const std::wstring& text, int64_t* first, int64_t* total) {
  if (!StartsWithNoCase(text, L"bytes ")) return false;
  std::wstring rest = text.substr(6);
  size_t dash = rest.find(L'-'), slash = rest.find(L'/');
  if (dash == std::wstring::npos || slash == std::wstring::npos || dash > slash) return false;
  *first = ParseLength(rest.substr(0, dash));
  std::wstring totalText = rest.substr(slash + 1);
  *total = totalText == L"*" ? -1 : ParseLength(totalText);
  return *first >= 0;
}

DWORD NetworkError(DWORD error) {
  switch (error) {
    case WSAETIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case WSAECONNRESET: return ERROR_INTERNET_CONNECTION_RESET;
    case WSAECONNABORTED: return ERROR_INTERNET_CONNECTION_ABORTED;
    case WSAECONNREFUSED: return ERROR_INTERNET_CANNOT_CONNECT;
    default: return error;
  }
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int64_t FileSizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

DWORD EnsureDirectory(std::wstring dir) {
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
  }
  size_t cut = dir.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':') {
    if (DWORD error = EnsureDirectory(dir.substr(0, cut))) return error;
  }
  if (CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  return GetLastError();
}

std::wstring JoinPath(const std::wstring& dir, const std::wstring& name) {
  if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
  return dir + L"\\" + name;
}

std::wstring FreeName(const std::wstring& dir, const std::wstring& name) {
  if (!FileExists(JoinPath(dir, name))) return name;
  size_t dot = name.rfind(L'.');
  std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
  std::wstring ext = dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot);
  for (int i = 1; i < 10000; ++i) {
    std::wstring candidate = stem + L"(" + std::to_wstring(i) + L")" + ext;
    if (!FileExists(JoinPath(dir, candidate))) return candidate;
  }
  return name;
}

}  // namespace xl
