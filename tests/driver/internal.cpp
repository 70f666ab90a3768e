// The driver's shared helpers: messages with a time-out, folders, text, controls.
#include "tests/driver/driver_internal.h"

#include <cstring>

#include "toolkit/base/text.h"

namespace drv::internal {

ULONGLONG Now() { return GetTickCount64(); }

bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs) {
  DWORD_PTR value = 0;
  if (!SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_NORMAL, timeoutMs, &value)) return false;
  if (result) *result = value;
  return true;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsFolder(folder)) return true;
  size_t cut = folder.find_last_of('\\');
  if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut))) return false;
  return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeParentFolders(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos || MakeFolders(path.substr(0, cut));
}

// Names of the entries of a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string Narrow(const std::wstring& wide) { return tk::To936(wide); }
std::wstring Wide(const std::string& text) { return tk::WideFrom936(text); }

bool CanAct(HWND hwnd) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return !root || IsWindowEnabled(root);
}

LPARAM CentreOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

void CollectChildren(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
    CollectChildren(child, out);
  }
}

}  // namespace drv::internal
