#pragma once
#include "toolkit/ui/form.h"

namespace app {

// Menu "恢复备份…": the backups, newest first, with the keywords of the one selected; a whole
// backup or one entry of it restored (restore.h does the work). Modal.
void OpenRestoreWindow(tk::Form& main);

// Ids of the restore window's controls.
enum RestoreWindowId : int {
  kRestoreBackupsLabel = 600,
  kRestoreBackupList,
  kRestoreKeywordsLabel,
  kRestoreKeywordList,
  kRestoreStatus,
  kRestoreWholeButton,
  kRestoreEntryButton,
  kRestoreCloseButton,
};

// The mark of a backup's keyword that the thesaurus no longer holds.
inline constexpr char kMissingMark[] = "  （当前词库中没有）";

}  // namespace app
