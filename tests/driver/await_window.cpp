// await_window SECONDS BMP: waits until Repliqo's main window is shown and idle, then saves it
// as the screen shows it (scripts/run.sh). Exit code 0 when saved, 1 when no main window came
// in time, 2 when it could not be saved.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/driver/driver.h"

namespace {

struct Search {
  HWND found = nullptr;
};

BOOL CALLBACK Look(HWND hwnd, LPARAM param) {
  if (drv::Match().Prefix(drv::kMainCaptionPrefix)(hwnd)) {
    reinterpret_cast<Search*>(param)->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND MainWindow() {
  Search search;
  EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: await_window SECONDS BMP\n");
    return 2;
  }
  const DWORD timeoutMs = static_cast<DWORD>(std::atoi(argv[1])) * 1000;
  HWND main = nullptr;
  if (!drv::WaitUntil([&] { return (main = MainWindow()) != nullptr; }, timeoutMs)) {
    std::fprintf(stderr, "no main window within %s s\n", argv[1]);
    return 1;
  }
  // Drawn: its thread has handled what start-up posted, and the paint that followed.
  drv::Settle(main, timeoutMs);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  drv::Settle(main, timeoutMs);
  Sleep(300);
  // Written beside and renamed, so that whoever waits for the file never reads half of it.
  const std::string part = std::string(argv[2]) + ".part";
  if (!drv::SaveScreenshot(main, part) || !MoveFileExA(part.c_str(), argv[2], MOVEFILE_REPLACE_EXISTING)) {
    std::fprintf(stderr, "the main window could not be saved\n");
    return 2;
  }
  return 0;
}
