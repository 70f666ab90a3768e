#include "toolkit/base/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "toolkit/base/handle.h"
#include "toolkit/base/system_library.h"

namespace tk {

namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CopyMissingTree(const std::wstring& from, const std::wstring& to) {
  DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return CopyFileW(from.c_str(), to.c_str(), TRUE) != 0;
  }
  if (!IsFolder(to) && !CreateDirectoryW(to.c_str(), nullptr) && !IsFolder(to)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    ok = CopyMissingTree(from + L"\\" + name, to + L"\\" + name) && ok;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

// Windows 8 and later, and Windows 7 with its loader update, know the LOAD_LIBRARY_SEARCH_*
// flags; they come with SetDefaultDllDirectories, which is looked up, not linked.
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
SetDefaultDllDirectoriesFn SetDefaultDllDirectoriesOfSystem() {
  return reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
}

}  // namespace

bool IsFolderWritable(const std::wstring& folder) {
  wchar_t name[64];
  wsprintfW(name, L"\\~repliqo-%lu-%lu.tmp", GetCurrentProcessId(), GetTickCount());
  FileHandle probe(CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return static_cast<bool>(probe);
}

std::wstring PerUserFolder(const std::wstring& name) {
  wchar_t path[MAX_PATH];
  static const SystemFunction<decltype(::SHGetFolderPathW)> folderPath{ShellLibrary(), "SHGetFolderPathW", E_FAIL};
  if (FAILED(folderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
    return {};
  return path + (L"\\" + name);
}

bool MakeFolders(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (path.empty() || IsFolder(path)) return !path.empty();
  size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos && slash > 0 && path[slash - 1] != L':' && path[slash - 1] != L'\\')
    MakeFolders(path.substr(0, slash));
  return CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path);
}

bool CopyMissing(const std::wstring& from, const std::wstring& to) { return CopyMissingTree(from, to); }

bool IsRootedPath(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return true;
  return !path.empty() && (path[0] == L'\\' || path[0] == L'/');
}

void RestrictLibrarySearch() {
  SetDefaultDllDirectoriesFn setDefault = SetDefaultDllDirectoriesOfSystem();
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR)) return;
  SetDllDirectoryW(L"");
}

HMODULE LoadLibraryAt(const std::wstring& path) {
  // Asked of every module by itself (the updater has its own copy of the toolkit).
  static const bool searchFlagsKnown = SetDefaultDllDirectoriesOfSystem() != nullptr;
  if (searchFlagsKnown) {
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace tk
