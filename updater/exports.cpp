#include <windows.h>

#include "toolkit/base/caught.h"
#include "updater/flow/updater_window.h"

// Opens the updater window and returns at once; the download runs on a thread of its own.
extern "C" BOOL Testing() {
  try {
    return updater::OpenUpdaterWindow();
  } catch (...) {
    tk::RecordCaught("Testing");
    return FALSE;
  }
}
