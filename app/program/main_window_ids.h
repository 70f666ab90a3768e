#pragma once
// The main window as the other parts of the program see it: its control and menu ids, and the
// window itself once the shell has made it.
#include "toolkit/ui/form.h"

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
  kSearchBox = 113,
  kTeamStatusLabel = 114,
  kProbeTimer = 120,
  kOptimisationTimer = 121,
  kTeamCheckTimer = 122,
  kMenuExit = 130,
  kMenuRawEditor = 131,
  kMenuSettings = 132,
  kMenuOptimisation = 133,
  kMenuAbout = 134,
  kMenuRestore = 135,
  kMenuExportCsv = 136,
  kMenuExportThesaurus = 137,
  kMenuImport = 138,
  // The notification-area icon's menu.
  kTrayShowMain = 150,
  kTrayAutoShowHide = 151,
  kTrayExit = 152,
};

// The main window (made and loaded first by the shell, lives for the whole run).
tk::Form& MainWindow();
// Called once by the shell before the window loads, so that its created handler may use it.
void SetMainWindow(tk::Form& form);

}  // namespace app
