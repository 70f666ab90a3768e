// A stand-in for the trimming plug-in that tells when it is loaded: it leaves a file named
// "loaded" beside itself. Planted where the program must never look for its plug-in.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) void cleanup() {}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    std::string folder(path, n);
    folder = folder.substr(0, folder.find_last_of('\\') + 1);
    HANDLE marker = CreateFileA((folder + "loaded").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  return TRUE;
}
