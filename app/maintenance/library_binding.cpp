#include "app/maintenance/library_binding.h"

#include <string>

#include "app/program/main_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/events.h"
#include "toolkit/files.h"

namespace app {

FARPROC BindLibraryExport(const char* libraryName, const char* exportName) {
  std::string beside = tk::RunDirectory() + "\\" + libraryName;
  HMODULE library = LoadLibraryA(beside.c_str());
  if (!library) library = LoadLibraryA(libraryName);
  FARPROC entry = library ? GetProcAddress(library, exportName) : nullptr;
  if (!entry) {
    char text[1024];
    wsprintfA(text, "无法找到指定DLL库文件“%s”中的输出命令“%s”", libraryName, exportName);
    tk::MessageBox(text, 16, "错误", MainWindow().Handle());
    tk::EndProgram(-1);
  }
  return entry;
}

}  // namespace app
