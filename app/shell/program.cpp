#include "app/shell/program.h"

#include "app/shell/locations.h"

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

std::string ConfigFile() { return UserFile("config.ini"); }
std::string ProcessIdFile() { return UserFile("bin\\config.ini"); }

}  // namespace app
