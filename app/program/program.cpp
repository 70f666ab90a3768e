#include "app/program/program.h"

#include "app/program/main_window_ids.h"

#include "app/program/locations.h"

namespace app {

std::wstring thesaurusPath;
std::wstring settingsPath;
std::string windowCursor;
std::string controlCursor;
std::string hotkeyText;
int autoShowHide = 0;
HWND chatWindow = nullptr;
std::wstring editorWorkPath;
DWORD processId = 0;

namespace {
tk::Form* mainWindow = nullptr;
}  // namespace

tk::Form& MainWindow() { return *mainWindow; }
void SetMainWindow(tk::Form& form) { mainWindow = &form; }

std::wstring ConfigFile() { return UserFile(L"config.ini"); }
std::wstring ProcessIdFile() { return UserFile(L"bin\\config.ini"); }

}  // namespace app
