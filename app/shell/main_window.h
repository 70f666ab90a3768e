#pragma once
// The main window's layout and start-up; its ids and the access for the other parts of the
// program are in app/program/main_window.h.
#include "app/program/main_window_ids.h"

namespace app {

// Makes and loads the main window; its created handler runs before this returns.
bool LoadMainWindow();
// The exit confirmation shared by the close box and the menu item "退出": true for OK.
bool ConfirmExit();

}  // namespace app
