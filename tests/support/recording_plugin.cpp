// A stand-in for the trimming plug-in that records what the program does with it: it leaves
// a file "loaded" beside itself when it is loaded, and adds one byte to a file "calls" there
// at every call of its export.
#include <windows.h>

#include <string>

namespace {

std::string folder;

void Touch(const char* name, bool append) {
  HANDLE f = CreateFileA((folder + name).c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         append ? OPEN_ALWAYS : CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (append) WriteFile(f, "c", 1, &written, nullptr);
  CloseHandle(f);
}

}  // namespace

extern "C" __declspec(dllexport) void cleanup() { Touch("calls", true); }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    folder.assign(path, n);
    folder = folder.substr(0, folder.find_last_of('\\') + 1);
    Touch("loaded", false);
  }
  return TRUE;
}
