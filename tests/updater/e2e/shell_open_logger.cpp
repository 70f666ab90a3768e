// Stands in for the programs the shell would start for a web address or a script: appends
// "<kind> <target>" to the log file named by its first argument and runs nothing.
//   shell_open_logger.exe <log file> <kind> <target>
#include <windows.h>

#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 4) return 2;
  std::string line = std::string(__argv[2]) + " " + __argv[3] + "\r\n";
  // Several loggers may write at once: retry while another holds the file.
  for (int attempt = 0; attempt < 500; ++attempt) {
    HANDLE log = CreateFileA(__argv[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      BOOL ok = WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(log);
      return ok && written == line.size() ? 0 : 1;
    }
    Sleep(10);
  }
  return 1;
}
