#pragma once
// The main window: its control and menu ids, and access for the other parts of the program.
#include "toolkit/form.h"

namespace app {

enum MainWindowId : int {
  kEntryGroup = 100,
  kKeywordList = 101,
  kKeywordLabel = 102,
  kKeywordBox = 103,
  kReplyLabel = 104,
  kReplyList = 105,
  kAddReplyButton = 106,
  kDeleteReplyButton = 107,
  kEditReplyButton = 108,
  kClearRepliesButton = 109,
  kSaveEntryButton = 110,
  kDeleteEntryButton = 111,
  kMakerLabel = 112,
  kProbeTimer = 120,
  kOptimisationTimer = 121,
  kMenuExit = 130,
  kMenuRawEditor = 131,
  kMenuSettings = 132,
  kMenuOptimisation = 133,
  kMenuAbout = 134,
};

// The main window (loaded first, lives for the whole run).
tk::Form& MainWindow();
// Loads the main window; its created handler runs before this returns.
bool LoadMainWindow();
// The exit confirmation shared by the close box and the menu item "退出": true for OK.
bool ConfirmExit();

}  // namespace app
