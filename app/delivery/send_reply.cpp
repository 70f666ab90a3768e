#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/files.h"
#include "toolkit/ui/wait_pumped.h"

namespace app {

namespace {

constexpr int kReturnKey = 13;
constexpr int kControlKey = 17;
constexpr UINT kStopIcon = MB_ICONHAND;

void Pause() { tk::WaitPumped(100, 1, 0); }

// One send: everything goes to the chat window found at its start. The waits dispatch events
// (a nested send, the probe timer), so before each step the window is checked again, and the
// first failure ends the send with a message.
class Send {
public:
  Send(HWND mainWindow, const ChatTarget& target) : main_(mainWindow), target_(target) {}

  bool Going() {
    if (stopped_) return false;
    if (!IsStillChatWindow(target_, ConfiguredChatClasses())) Stop(SendOutcome{SendStop::kWindowGone, 0});
    return !stopped_;
  }
  void Step(const SendOutcome& outcome) {
    if (!outcome) Stop(outcome);
  }
  void Activate() {
    if (Going()) ActivateWindow(target_.window);
  }
  void Type(const std::string& text) {
    if (Going()) Step(TypeText(target_, text));
  }
  void PostEnter() {
    if (Going()) Step(PostKey(target_, kReturnKey, 3, 1, 0));
  }
  // Synthetic keys go to the foreground window, so they are pressed only while that is the
  // chat window (brought to the front here when the activation left it behind).
  void PressCtrlEnter() {
    if (!Going()) return;
    if (GetForegroundWindow() != target_.window) SetForegroundWindow(target_.window);
    if (GetForegroundWindow() != target_.window) {
      Stop(SendOutcome{SendStop::kNotInFront, 0});
      return;
    }
    PressKeys(kReturnKey, kControlKey, 0, 0);
  }

private:
  void Stop(const SendOutcome& outcome) {
    stopped_ = true;
    tk::MessageBox(SendStopText(outcome), kStopIcon, "Error", main_);
  }

  HWND main_;
  ChatTarget target_;
  bool stopped_ = false;
};

}  // namespace

void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply) {
  const ChatTarget target = ProbeChatTarget();
  chatWindow = target.window;
  if (target.window == nullptr) {
    tk::MessageBox("目前没有可聊天的窗口哦~", kStopIcon, "Error", mainWindow);
    return;
  }
  tk::ProcessPendingEvents();
  const std::string text = selectedReply ? selectedReply() : std::string();

  const SendMode mode = StoredSendMode();
  const SendKey key = StoredSendKey();
  Send send(mainWindow, target);
  if (mode == SendMode::Manual) {
    tk::ProcessPendingEvents();
    send.Activate();
    Pause();
    send.Type(text);
    Pause();
    tk::ProcessPendingEvents();
    ActivateWindow(mainWindow);
  } else if (mode == SendMode::Automatic) {
    tk::ProcessPendingEvents();
    send.Type(text);
    tk::ProcessPendingEvents();
    Pause();
    if (key == SendKey::Enter) {
      Pause();
      send.PostEnter();
      tk::ProcessPendingEvents();
    } else if (key == SendKey::CtrlEnter) {
      Pause();
      send.Activate();
      Pause();
      send.PressCtrlEnter();
      tk::ProcessPendingEvents();
      ActivateWindow(mainWindow);
    }
  }
}

}  // namespace app
