#include "app/program/program.h"

#include "app/program/main_window_ids.h"

#include "app/program/locations.h"

namespace app {

std::string thesaurusPath;
std::string settingsPath;
std::string windowCursor;
std::string controlCursor;
std::string hotkeyText;
int autoShowHide = 0;
HWND chatWindow = nullptr;
std::string editorWorkPath;
DWORD processId = 0;

namespace {
tk::Form* mainWindow = nullptr;
}  // namespace

tk::Form& MainWindow() { return *mainWindow; }
void SetMainWindow(tk::Form& form) { mainWindow = &form; }

std::string ConfigFile() { return UserFile("config.ini"); }
std::string ProcessIdFile() { return UserFile("bin\\config.ini"); }

}  // namespace app
