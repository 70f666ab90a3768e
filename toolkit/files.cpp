#include "toolkit/files.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "toolkit/handle.h"
#include "toolkit/text.h"

namespace tk {

std::string ReadWholeFile(const std::string& path) {
  FileHandle f(CreateFileW(WideFrom936(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) return {};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF) return {};
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD done = 0, total = 0;
  while (total < bytes.size()) {
    if (!ReadFile(f.get(), &bytes[total], static_cast<DWORD>(bytes.size() - total), &done, nullptr) || done == 0) break;
    total += done;
  }
  bytes.resize(total);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  FileHandle f(CreateFileW(WideFrom936(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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

bool DeleteFileAt(const std::string& path) { return DeleteFileW(WideFrom936(path).c_str()) != 0; }

bool RenameFile(const std::string& from, const std::string& to) { return MoveFileW(WideFrom936(from).c_str(), WideFrom936(to).c_str()) != 0; }

std::string BytesToText(const std::string& bytes) {
  size_t end = bytes.find('\0');
  return end == std::string::npos ? bytes : bytes.substr(0, end);
}

bool IsBlank(const std::string& text) {
  for (unsigned char c : text)
    if (c > 32) return false;
  return true;
}

std::string IniRead(const std::string& file, const std::string& section, const std::string& key) {
  if (IsBlank(file) || IsBlank(section) || IsBlank(key)) return {};
  char value[10240];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, file.c_str());
  return std::string(value, n);
}

bool IniWrite(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

bool IniDeleteSection(const std::string& file, const std::string& section) {
  return WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str()) != 0;
}

std::string RunDirectory() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::string dir = To936(std::wstring(path, n < MAX_PATH * 4 ? n : 0));  // a cut path names no folder
  size_t slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : dir.substr(0, slash);
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void ShellOpen(const std::string& file, const std::string& parameters) {
  std::wstring wideParameters = WideFrom936(parameters);
  ShellExecuteW(nullptr, L"open", WideFrom936(file).c_str(), parameters.empty() ? nullptr : wideParameters.c_str(),
                nullptr, SW_SHOWNORMAL);
}

}  // namespace tk
