// The reply list's double-click. A send is a list of steps run from a timer of a hidden window
// of its own, so the main window goes on answering, painting and probing while a long reply
// is typed, and no send ever runs inside another: replies double-clicked meanwhile wait in
// line, each for the window it was double-clicked for.
#include <algorithm>
#include <list>
#include <memory>

#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "toolkit/base/clock.h"
#include "app/program/stored_settings.h"
#include "toolkit/base/caught.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/ui/events.h"

namespace app {

namespace {

constexpr int kReturnKey = 13;
constexpr int kControlKey = 17;
constexpr UINT kStopIcon = MB_ICONHAND;
constexpr UINT kInfoIcon = MB_ICONASTERISK;
constexpr double kPauseMs = 100;
// The timer period while a send runs (the system's shortest) and the share of a tick spent
// posting: what the user does in between is answered within about a tick.
constexpr UINT kTickMs = USER_TIMER_MINIMUM;
constexpr double kSliceMs = 15;
// A send still running after this long shows its progress in the main window's caption.
constexpr double kShowProgressAfterMs = 500;
constexpr double kProgressEveryMs = 250;
// Bounds of the steps around the send key.
constexpr DWORD kSilencePatienceMs = 5000;  // no answer at all: the window does not take input
constexpr double kTakenPatienceMs = 10000;  // answering, yet the keys not taken
constexpr double kRestorePatienceMs = 2000;
constexpr double kFrontPatienceMs = 2000;
constexpr UINT_PTR kTimerId = 1;
// What the thread answers before finishing a pause: everything but timers.
constexpr UINT kAnswerFirst = QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
constexpr int kEscHotkeyId = 1;

using tk::NowMs;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// A double-clicked reply, from the double-click to the end of its send.
struct Job {
  unsigned id = 0;
  bool ready = false;  // the modes are read (the reply is taken at the double-click)
  HWND main = nullptr;
  ChatTarget target;
  std::string text;
  SendMode mode = SendMode::None;
  SendKey key = SendKey::None;
};

// The running send.
class Send {
public:
  explicit Send(const Job& job)
      : job_(job), steps_(SendSteps(job.mode, job.key)), started_(NowMs()), stepStarted_(started_),
        liveness_(job.target.window) {}
  ~Send() { HideProgress(); }
  Send(const Send&) = delete;
  Send& operator=(const Send&) = delete;

  const Job& Of() const { return job_; }
  bool Finished() const { return next_ == steps_.size(); }
  // Once the send key is on its way there is nothing left to stop.
  bool Stoppable() const { return !keyGone_; }
  // Runs the steps that can be done now; a failure ends the send with its outcome.
  SendOutcome Advance(bool stopRequested) {
    while (next_ < steps_.size()) {
      if (stopRequested && Stoppable()) return SendOutcome{SendStop::kStopped, 0};
      bool done = false;
      const SendOutcome outcome = Run(steps_[next_], done);
      if (!outcome) return outcome;
      if (!done) break;
      ++next_;
      stepStarted_ = NowMs();
      phase_ = 0;
    }
    ShowProgress();
    return {};
  }
  // When the next tick is due: a pause ends on time, everything else goes on at once.
  UINT NextTickMs() const {
    if (next_ < steps_.size() && steps_[next_] == SendStep::kPause) {
      const double left = kPauseMs - (NowMs() - stepStarted_);
      return static_cast<UINT>(std::max<double>(kTickMs, left - kTickMs));
    }
    return kTickMs;
  }
  // Gives the activation back when the send stopped after taking it.
  void GiveBackActivation() {
    if (chatActivated_) ActivateWindow(job_.main);
  }
  // Shows the progress the first time; the Esc key stops the send from any window meanwhile.
  void ShowProgress();
  void HideProgress();

private:
  bool Going() const { return IsStillChatWindow(job_.target, ConfiguredChatClasses()); }
  SendOutcome Gone() const { return SendOutcome{SendStop::kWindowGone, 0}; }
  double InStep() const { return NowMs() - stepStarted_; }
  SendOutcome Run(SendStep step, bool& done);
  SendOutcome WaitTaken(bool& done);
  SendOutcome PressCtrlEnter(bool& done);

  Job job_;
  std::vector<SendStep> steps_;
  size_t next_ = 0;
  int phase_ = 0;  // within a step that takes several ticks
  double started_, stepStarted_;
  std::unique_ptr<Typist> typist_;
  QueueGauge gauge_;
  Liveness liveness_;
  bool chatActivated_ = false, keyGone_ = false;
  bool progressShown_ = false;
  std::wstring caption_;  // the main window's caption before the progress was added
  std::string progress_;
  double progressAt_ = 0;
  HWND hotkeyWindow_ = nullptr;
};

HWND pacer = nullptr;  // the hidden window whose timer runs the sends
UINT scheduledMs = 0;  // the period its timer runs with, 0 while stopped
std::list<Job> jobs;   // in double-click order; the first is the running one once it started
std::unique_ptr<Send> running;
bool stopRequested = false;
bool inTick = false;
unsigned lastJobId = 0;

SendOutcome Send::Run(SendStep step, bool& done) {
  done = true;
  switch (step) {
    case SendStep::kActivateChat:
      if (!Going()) return Gone();
      ActivateWindow(job_.target.window);
      chatActivated_ = true;
      return {};
    case SendStep::kPause: {
      // The last moments of a pause are waited here, ended early by anything for the thread,
      // so that it ends on time rather than on the next tick.
      const double left = kPauseMs - InStep();
      if (left > 0 && left <= kTickMs + 2 && HIWORD(GetQueueStatus(kAnswerFirst)) == 0)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left + 0.999), kAnswerFirst);
      done = InStep() >= kPauseMs;
      return {};
    }
    case SendStep::kType: {
      if (!typist_) typist_ = std::make_unique<Typist>(job_.target, job_.text);
      const SendOutcome outcome = typist_->Advance(kSliceMs);
      done = outcome && typist_->AllPosted();
      return outcome;
    }
    case SendStep::kTaken: return WaitTaken(done);
    case SendStep::kPostEnter:
      if (!Going()) return Gone();
      keyGone_ = true;
      return PostKey(job_.target, kReturnKey, 3, 1, 0);
    case SendStep::kPressCtrlEnter: return PressCtrlEnter(done);
    case SendStep::kActivateMain:
      ActivateWindow(job_.main);
      chatActivated_ = false;
      return {};
  }
  return {};
}

// Waits until the chat window's thread has taken everything queued for it: the text before
// the send key is pressed, the send key before the main window is brought back.
SendOutcome Send::WaitTaken(bool& done) {
  done = false;
  if (!IsWindow(job_.target.window)) {
    done = true;  // closed after its send key: nothing is left to wait for
    return keyGone_ ? SendOutcome{} : Gone();
  }
  if (phase_ == 0) {
    // Synthetic keys reach the window's queue once the system has handled them: both are up
    // again in the system's key state then.
    if (keyGone_ && (KeyDown(kReturnKey) || KeyDown(kControlKey)) && InStep() < kFrontPatienceMs) return {};
    phase_ = 1;
    if (!gauge_.Mark(job_.target.window)) {
      done = true;  // nothing tells: the send goes on as before
      return {};
    }
  }
  if (gauge_.Taken()) {
    done = true;
    if (typist_) typist_->Advance(0);  // the progress reaches its end
    return {};
  }
  const DWORD silent = liveness_.Silent();
  const SendStop failure = keyGone_ ? SendStop::kKeyNotTaken : SendStop::kNotResponding;
  if (silent > kSilencePatienceMs) return SendOutcome{failure, 0};
  if (InStep() > kTakenPatienceMs) {
    if (keyGone_) return SendOutcome{failure, 0};
    done = true;  // the window answers but does not repaint: its queue cannot be seen
  }
  return {};
}

// Synthetic keys go to the window in front, and to its focus: the chat window is restored when
// minimised and brought in front when the activation left it behind, and the keys are pressed
// only once it is in front with a focus (without one they would arrive as system keys).
SendOutcome Send::PressCtrlEnter(bool& done) {
  done = false;
  if (!Going()) return Gone();
  HWND chat = job_.target.window;
  if (phase_ == 0) {
    if (IsIconic(chat)) {
      ShowWindowAsync(chat, SW_RESTORE);
      phase_ = 1;
      return {};
    }
    phase_ = 2;
  }
  if (phase_ == 1) {
    if (IsIconic(chat)) {
      return InStep() > kRestorePatienceMs ? SendOutcome{SendStop::kMinimised, 0} : SendOutcome{};
    }
    phase_ = 2;
  }
  if (phase_ == 2) {
    if (GetForegroundWindow() != chat) SetForegroundWindow(chat);
    phase_ = 3;
  }
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  const bool ready = GetForegroundWindow() == chat && GetGUIThreadInfo(job_.target.threadId, &info) &&
                     info.hwndActive == chat && info.hwndFocus != nullptr;
  if (!ready) {
    if (InStep() > kFrontPatienceMs) return SendOutcome{IsIconic(chat) ? SendStop::kMinimised : SendStop::kNotInFront, 0};
    if (GetForegroundWindow() != chat) SetForegroundWindow(chat);
    return {};
  }
  chatActivated_ = true;
  keyGone_ = true;
  PressKeys(kReturnKey, kControlKey, 0, 0);
  done = true;
  return {};
}

void Send::ShowProgress() {
  if (NowMs() - started_ < kShowProgressAfterMs || job_.text.empty()) return;
  if (!progressShown_) {
    progressShown_ = true;
    caption_ = WindowText(job_.main);
    // Esc stops the send wherever the user is typing: in the chat window it would close it.
    if (RegisterHotKey(pacer, kEscHotkeyId, 0, VK_ESCAPE)) hotkeyWindow_ = pacer;
  }
  const size_t taken = typist_ ? typist_->Taken() : 0;
  const size_t total = typist_ ? typist_->Total() : 1;
  const std::string progress = SendProgressText(typist_ && Finished() ? total : taken, total);
  // A caption drawn again is work for the system the chat window shares: a few times a second.
  if (progress == progress_ || NowMs() - progressAt_ < kProgressEveryMs) return;
  progressAt_ = NowMs();
  progress_ = progress;
  SetWindowTextW(job_.main, (caption_ + L" \x2014 " + tk::WideFrom936(progress)).c_str());
}

void Send::HideProgress() {
  if (hotkeyWindow_) UnregisterHotKey(hotkeyWindow_, kEscHotkeyId);
  hotkeyWindow_ = nullptr;
  if (progressShown_) SetWindowTextW(job_.main, caption_.c_str());
  progressShown_ = false;
}

// Sets the timer's period; an unchanged period is left running, so the next tick is due as
// soon as the work of this one is done.
void Schedule(UINT ms) {
  if (!pacer || ms == scheduledMs) return;
  SetTimer(pacer, kTimerId, ms, nullptr);
  scheduledMs = ms;
}

void Unschedule() {
  if (pacer) KillTimer(pacer, kTimerId);
  scheduledMs = 0;
}

void Tell(const std::string& text, UINT icon, const char* title, HWND owner) {
  // No tick while the box is open: the next send waits until it is answered.
  Unschedule();
  tk::MessageBox(text, icon, title, owner);
}

// Ends the running send; tells the user why when it stopped early.
void Finish(const SendOutcome& outcome) {
  std::unique_ptr<Send> send = std::move(running);
  const HWND main = send->Of().main;
  jobs.pop_front();
  send->HideProgress();
  if (outcome) return;
  send->GiveBackActivation();
  std::string text = SendStopText(outcome);
  if (outcome.stop == SendStop::kStopped) {
    size_t dropped = 0;
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (it->ready) {
        it = jobs.erase(it);
        ++dropped;
      } else {
        ++it;
      }
    }
    if (dropped) text += "排在后面的 " + std::to_string(dropped) + " 条回复也取消了。";
    stopRequested = false;
    Tell(text, kInfoIcon, "提示", main);
  } else {
    Tell(text, kStopIcon, "Error", main);
  }
}

void Tick() {
  if (inTick) return;
  inTick = true;
  try {
    for (;;) {
      if (!running) {
        stopRequested = false;
        if (jobs.empty() || !jobs.front().ready) {
          if (jobs.empty()) Unschedule();
          break;
        }
        running = std::make_unique<Send>(jobs.front());
      }
      const SendOutcome outcome = running->Advance(stopRequested);
      if (!outcome || running->Finished()) {
        Finish(outcome);
        continue;  // the next reply in line starts at once
      }
      Schedule(running->NextTickMs());
      break;
    }
  } catch (...) {
    tk::RecordCaught("reply send");
    running.reset();
    jobs.clear();
    Unschedule();
  }
  inTick = false;
}

LRESULT CALLBACK PacerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_TIMER && wParam == kTimerId) {
      Tick();
      return 0;
    }
    if (message == WM_HOTKEY && wParam == kEscHotkeyId) {
      StopSending();
      return 0;
    }
  } catch (...) {
    tk::RecordCaught("reply send window");
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void EnsurePacer() {
  if (pacer && IsWindow(pacer)) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PacerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RepliqoReplySend";
  RegisterClassW(&wc);
  pacer = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

}  // namespace

std::vector<SendStep> SendSteps(SendMode mode, SendKey key) {
  using S = SendStep;
  if (mode == SendMode::Manual) return {S::kActivateChat, S::kPause, S::kType, S::kPause, S::kActivateMain};
  if (mode != SendMode::Automatic) return {};
  // The send key waits until the chat window has taken the text (a slow window's Enter would
  // otherwise find it deactivated), and the main window comes back once it has taken the key.
  if (key == SendKey::Enter) return {S::kType, S::kPause, S::kPause, S::kPostEnter, S::kTaken};
  if (key == SendKey::CtrlEnter)
    return {S::kType,           S::kPause, S::kPause, S::kTaken, S::kActivateChat, S::kPause,
            S::kPressCtrlEnter, S::kTaken, S::kActivateMain};
  return {S::kType, S::kPause};
}

std::string SendProgressText(size_t taken, size_t total) {
  const size_t percent = total ? std::min<size_t>(100, taken * 100 / total) : 100;
  return "正在发送 " + std::to_string(percent) + "%（按 Esc 停止）";
}

void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply) {
  const ChatTarget target = ProbeChatTarget();
  chatWindow = target.window;
  if (target.window == nullptr) {
    std::string text = "目前没有可聊天的窗口哦~";
    const std::vector<std::string>& unread = ConfiguredChatClassProblems();
    if (!unread.empty()) {
      text += "\r\n\r\nconfig.ini 的 ChatWindowClasses 中有读不懂的部分，已略过：";
      for (size_t i = 0; i < unread.size(); ++i) text += (i ? "、“" : "“") + unread[i] + "”";
    }
    tk::MessageBox(text, kStopIcon, "Error", mainWindow);
    return;
  }
  // Its place in line and its reply are taken before anything else can run: a click on
  // another row handled in the events below (on a slow machine the user is quicker than the
  // probe) neither changes what was double-clicked nor goes before it.
  const unsigned id = ++lastJobId;
  jobs.push_back(Job{id, false, mainWindow, target, selectedReply ? selectedReply() : std::string(), {}, {}});
  tk::ProcessPendingEvents();
  auto job = std::find_if(jobs.begin(), jobs.end(), [id](const Job& j) { return j.id == id; });
  if (job == jobs.end()) return;  // stopped meanwhile
  job->mode = StoredSendMode();
  job->key = StoredSendKey();
  job->ready = true;
  EnsurePacer();
  Schedule(kTickMs);
  Tick();
}

bool StopSending() {
  if (jobs.empty()) return false;
  if (running && running->Stoppable()) {
    stopRequested = true;
    Schedule(kTickMs);
    return true;
  }
  // The running send has pressed its key: only the replies behind it are dropped.
  size_t dropped = 0;
  for (auto it = jobs.begin(); it != jobs.end();) {
    if (it->ready && (!running || it != jobs.begin())) {
      it = jobs.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped != 0;
}

bool SendsPending() { return !jobs.empty(); }

}  // namespace app
