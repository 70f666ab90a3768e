#include <cmath>
#include <cstring>

#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "toolkit/files.h"

namespace app {

namespace {

bool IsShown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void SetShown(HWND window, bool shown) {
  if (IsShown(window) == shown) return;
  // Shown without activation: the user is typing in the chat window that just came back.
  ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

void ProbechatWindow() {
  POINT centre;
  centre.x = std::lrint(tk::ScreenWidth() / 2.0);
  centre.y = std::lrint(tk::ScreenHeight() / 2.0);
  chatWindow = WindowFromPoint(centre);

  char name[256] = {};
  int length = GetClassNameA(chatWindow, name, sizeof name);
  if (length < 0) length = 0;
  const char* first = name;
  const char* last = name + length;
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  const size_t wanted = std::strlen(kChatWindowClass);
  if (static_cast<size_t>(last - first) != wanted || std::memcmp(first, kChatWindowClass, wanted) != 0)
    chatWindow = nullptr;
}

void ProbeTimerTick(HWND mainWindow) {
  if (autoShowHide == 1) {
    ProbechatWindow();
    SetShown(mainWindow, chatWindow != nullptr);
  } else {
    SetShown(mainWindow, true);
    ProbechatWindow();
  }
}

}  // namespace app
