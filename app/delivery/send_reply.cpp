#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "toolkit/dialogs.h"
#include "toolkit/events.h"
#include "toolkit/files.h"
#include "toolkit/wait_pumped.h"

namespace app {

namespace {

constexpr int kReturnKey = 13;
constexpr int kControlKey = 17;

void Pause() { tk::WaitPumped(100, 1, 0); }

}  // namespace

// Every step names chatWindow afresh: the waits dispatch events, and a nested send or the
// probe timer may probe again in between.
void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply) {
  ProbechatWindow();
  if (chatWindow == nullptr) {
    tk::MessageBox("目前没有可聊天的窗口哦~", MB_ICONHAND, "Error", mainWindow);
    return;
  }
  tk::ProcessPendingEvents();
  const std::string text = selectedReply ? selectedReply() : std::string();

  const std::string mode = tk::IniRead(ConfigFile(), kConfigSection, "Set");
  const std::string hotkey = tk::IniRead(ConfigFile(), kConfigSection, "Hotkey");
  if (mode == "1") {
    tk::ProcessPendingEvents();
    ActivateWindow(chatWindow);
    Pause();
    TypeText(chatWindow, text);
    Pause();
    tk::ProcessPendingEvents();
    ActivateWindow(mainWindow);
  } else if (mode == "2") {
    tk::ProcessPendingEvents();
    TypeText(chatWindow, text);
    tk::ProcessPendingEvents();
    Pause();
    if (hotkey == "1") {
      Pause();
      PostKey(chatWindow, kReturnKey, 3, 1, 0);
      tk::ProcessPendingEvents();
    } else if (hotkey == "2") {
      Pause();
      ActivateWindow(chatWindow);
      Pause();
      PressKeys(kReturnKey, kControlKey, 0, 0);
      tk::ProcessPendingEvents();
      ActivateWindow(mainWindow);
    }
  }
}

}  // namespace app
