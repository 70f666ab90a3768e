#include "toolkit/base/system_library.h"

#include "toolkit/base/text.h"

namespace tk {

HMODULE SystemLibrary::Module() {
  HMODULE module = module_.load(std::memory_order_acquire);
  if (module) return module;
  // The system folder alone: no program folder, no current folder, no PATH. The flag is known
  // from Windows 8 on, and on Windows 7 with its loader update; elsewhere the system folder's
  // full path names the same file.
  module = LoadLibraryExW(fileName_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    module = LoadLibraryExW((std::wstring(folder, length) + L"\\" + fileName_).c_str(), nullptr,
                            LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (!module) return nullptr;
  // Two threads may both have loaded it: the loser gives its reference back.
  HMODULE expected = nullptr;
  if (!module_.compare_exchange_strong(expected, module, std::memory_order_acq_rel)) {
    FreeLibrary(module);
    module = expected;
  }
  return module;
}

FARPROC SystemLibrary::Find(const char* exportName) {
  HMODULE module = Module();
  return module ? GetProcAddress(module, exportName) : nullptr;
}

std::string FailureText(const SystemLibrary& library, DWORD error) {
  return "系统组件 " + To936(library.FileName()) + " 无法加载（错误 " + std::to_string(error) + "）";
}

SystemLibrary& ShellLibrary() {
  static SystemLibrary shell(L"shell32.dll");
  return shell;
}

}  // namespace tk
