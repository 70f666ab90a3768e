#include "app/maintenance/library_binding.h"

#include <string>

#include "app/program/locations.h"
#include "app/program/main_window_ids.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace app {

FARPROC FindLibraryExport(const char* libraryName, const char* exportName) {
  // Only the copy in the program folder: a name handed to the system loader as it stands
  // would be looked up on the current drive's root ("\plugin\..."), where anyone may put one.
  HMODULE library = tk::LoadLibraryAt(ProgramFile(tk::WideFrom936(libraryName)));
  return library ? GetProcAddress(library, exportName) : nullptr;
}

void TellMissingExport(const char* libraryName, const char* exportName) {
  const std::string text = std::string("无法找到指定DLL库文件“") + libraryName + "”中的输出命令“" + exportName + "”";
  tk::MessageBox(text, 16, "错误", MainWindow().Handle());
}

FARPROC BindLibraryExport(const char* libraryName, const char* exportName) {
  FARPROC entry = FindLibraryExport(libraryName, exportName);
  if (!entry) {
    TellMissingExport(libraryName, exportName);
    tk::EndProgram(-1);
  }
  return entry;
}

}  // namespace app
