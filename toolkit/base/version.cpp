#include "toolkit/base/version.h"

#include <windows.h>

namespace tk {

bool ParseVersion(const std::string& text, std::vector<unsigned long>* numbers) {
  std::vector<unsigned long> groups(1, 0);
  size_t digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0 || groups.size() == 8) return false;
      groups.push_back(0);
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 9) {
      groups.back() = groups.back() * 10 + static_cast<unsigned long>(c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  *numbers = groups;
  return true;
}

int CompareVersions(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    unsigned long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string FileVersionOf(const std::wstring& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
      infoSize < sizeof *info)
    return {};
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

std::string ProgramFileVersion() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  return FileVersionOf(path);
}

}  // namespace tk
