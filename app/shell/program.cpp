#include "app/shell/program.h"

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

}  // namespace app
