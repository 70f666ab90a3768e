#include <cmath>

#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "toolkit/base/files.h"

namespace app {

namespace {

bool IsShown(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Shown from the notification area while no chat window is there: auto show/hide leaves it
// until the next chat window comes (hiding it at once would undo the user's click).
bool shownByUser = false;

void SetShown(HWND window, bool shown) {
  if (IsShown(window) == shown) return;
  // Shown without activation: the user is typing in the chat window that just came back.
  ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

void ShowMainWindowByUser(HWND mainWindow) {
  shownByUser = true;
  ShowWindow(mainWindow, IsIconic(mainWindow) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(mainWindow);
}

ChatTarget ProbeChatTarget() {
  POINT centre;
  centre.x = std::lrint(tk::ScreenWidth() / 2.0);
  centre.y = std::lrint(tk::ScreenHeight() / 2.0);
  // Our own windows are looked through: the main window over the centre must neither hide
  // itself nor keep the chat window beneath it from being found.
  return ChatTargetAt(centre, ConfiguredChatClasses());
}

void ProbechatWindow() { chatWindow = ProbeChatTarget().window; }

void ProbeTimerTick(HWND mainWindow) {
  if (autoShowHide == 1) {
    ProbechatWindow();
    if (chatWindow) shownByUser = false;
    SetShown(mainWindow, chatWindow != nullptr || shownByUser);
  } else {
    SetShown(mainWindow, true);
    ProbechatWindow();
  }
}

}  // namespace app
