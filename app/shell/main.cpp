#include <windows.h>

#include "app/program/program.h"
#include "app/shell/main_window.h"
#include "toolkit/base/caught.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/folders.h"
#include "toolkit/ui/form.h"

namespace {

// Releases the program-wide texts and bytes on the way out.
void ExitRoutine() {
  for (std::wstring* path : {&app::thesaurusPath, &app::settingsPath, &app::editorWorkPath}) {
    path->clear();
    path->shrink_to_fit();
  }
  for (std::string* value : {&app::windowCursor, &app::controlCursor, &app::hotkeyText}) {
    value->clear();
    value->shrink_to_fit();
  }
}

int StartupRoutine() { return 0; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    tk::RestrictLibrarySearch();
    tk::Initialize();
    tk::SetExitRoutine(ExitRoutine);
    StartupRoutine();
    app::LoadMainWindow();
    tk::RunEventLoop();
  } catch (...) {
    tk::RecordCaught("WinMain");
  }
  return 0;
}
