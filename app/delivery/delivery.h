#pragma once
// Reply delivery: finding the chat window under the screen centre, following its presence
// with the main window, and typing a reply into it. Texts are code page 936 byte strings.
#include <windows.h>

#include <string>
#include <vector>

#include "app/delivery/chat_window.h"
#include "app/program/stored_settings.h"

namespace app {

// Sets chatWindow to the chat window under the screen centre (the program's own windows are
// looked through), else to null.
void ProbechatWindow();
// The chat window under the screen centre with what identifies it (a null window when none).
ChatTarget ProbeChatTarget();

// The probe timer's tick: with autoShowHide 1 the main window is visible exactly while a
// chat window is under the centre; with 0 it is made visible and the probe still runs.
void ProbeTimerTick(HWND mainWindow);
// The user asked for the main window (the notification-area icon): shown and brought to the
// front, and kept shown by auto show/hide until a chat window is found again.
void ShowMainWindowByUser(HWND mainWindow);

// Why a send stopped before its end.
enum class SendStop {
  kNone,
  kWindowGone,     // the chat window closed or is no chat window any more
  kAccessDenied,   // the chat window runs with higher rights than the program
  kNotResponding,  // its message queue stayed full, or it stopped answering before the send key
  kPostFailed,     // any other failure to post
  kNotInFront,     // the send key needs the chat window in front, and it is not
  kMinimised,      // the send key needs the chat window shown, and it stayed minimised
  kKeyNotTaken,    // the send key was pressed, and the chat window did not take it in time
  kStopped,        // the user stopped the send
};
struct SendOutcome {
  SendStop stop = SendStop::kNone;
  DWORD error = 0;  // the system's error code of a failed post
  explicit operator bool() const { return stop == SendStop::kNone; }
};
// The message that tells the user why the send stopped.
std::string SendStopText(const SendOutcome& outcome);
// The outcome of a post that failed with the system error.
SendOutcome PostFailure(DWORD error);

// Makes the window the active window of its thread (attaching to that thread's input).
void ActivateWindow(HWND window);

// The bytes an ANSI (non-Unicode) window reads for the text on a system whose ANSI code page
// is `codePage` (CP_ACP: this system's): the text's characters in that code page, as the
// system converts a character for such a window (one it cannot hold becomes the code page's
// default character). On a code page 936 system, the bytes as they are.
std::string AnsiWindowBytes(const std::string& text, UINT codePage = CP_ACP);
// The WM_CHAR parameters that type the text: its UTF-16 units (converted from code page 936)
// for a Unicode window, AnsiWindowBytes (0-255, lead byte first) for any other.
std::vector<WPARAM> CharacterUnits(const std::string& text, bool unicode, UINT codePage = CP_ACP);

// Tells when the chat window's thread has taken everything queued for it so far (posted
// messages and keyboard input): the window is marked for repainting, and a window is painted
// only once its thread's queue holds nothing else. Not usable for a window that keeps no
// region to repaint (hidden, or covered by its own children): then it never reports Taken.
class QueueGauge {
public:
  // Marks the window; false when the gauge cannot be used for it.
  bool Mark(HWND window);
  bool Usable() const { return usable_; }
  // True once the thread has come to the mark.
  bool Taken() const;

private:
  HWND window_ = nullptr;
  bool usable_ = false;
};

// Asks, without waiting, whether the chat window's thread still answers: a sent WM_NULL whose
// answer comes back as a callback. Silent() is how long the oldest unanswered ask has waited.
class Liveness {
public:
  explicit Liveness(HWND window) : window_(window) {}
  ~Liveness();
  Liveness(const Liveness&) = delete;
  Liveness& operator=(const Liveness&) = delete;
  // Asks again when the last ask was answered at least a while ago; returns how long the
  // window has left an ask unanswered (0 when it answered).
  DWORD Silent();

private:
  HWND window_;
  struct Ask* ask_ = nullptr;  // the ask under way, shared with the callback
  DWORD askedAt_ = 0;
};

// Types a text into the chat window, one WM_CHAR per unit in order, no faster than the window
// takes them: a batch, and the next one once the window's queue has run empty, each batch
// sized to about 0.7 s of the window's measured pace and at most 8,000 units (so the queue
// stays below its limit of 10,000 posted messages, and a stop leaves little behind); the last
// batch is a whole one, so the waits that follow the text pass while the window takes it. A refused post is
// tried again while the queue stays full for less than five seconds. Advance does a slice of
// the work and returns; the caller comes back on its next timer tick.
class Typist {
public:
  Typist(const ChatTarget& target, const std::string& text);
  // Posts for about budgetMs, longer (up to 50 ms) while nothing but sent messages waits for
  // the thread; a failure ends the typing with its outcome.
  SendOutcome Advance(double budgetMs);
  bool AllPosted() const { return posted_ == units_.size(); }
  // Every unit posted and taken by the window (as far as the gauge can tell).
  bool AllTaken() const { return taken_ == units_.size(); }
  size_t Total() const { return units_.size(); }
  size_t Posted() const { return posted_; }
  size_t Taken() const { return taken_; }

private:
  // Whether a slice past its budget goes on posting (sent messages answered meanwhile).
  bool GoOnPosting(double sliceStart);

  ChatTarget target_;
  bool unicode_;
  std::vector<WPARAM> units_;
  size_t posted_ = 0, taken_ = 0, batchEnd_ = 0;
  size_t batch_;  // units of the next batch, after the window's pace
  bool lastBatch_ = false;  // the rest goes as one batch, sized before the one under way
  double batchStart_ = 0, batchPosted_ = 0;
  double unitsPerMs_ = 0;     // the window's pace over the last batch; 0 before the first
  double expectedTaken_ = 0;  // when the batch under way should be taken, at that pace
  double checked_ = -1e9;  // when the window was last found to be the chat window
  bool waiting_ = false;       // a batch is posted, and not yet taken
  bool gaugeTrusted_ = true;
  QueueGauge gauge_;
  Liveness liveness_;
  bool full_ = false;
  DWORD fullSince_ = 0;
};

// Types the whole text (Typist), waiting between slices with the pumped wait; for callers
// that have nothing else to do meanwhile.
SendOutcome TypeText(const ChatTarget& target, const std::string& text);

// The key message PostKey posts for a kind (1..5), or 0 when it posts nothing.
UINT KeyMessageFor(int kind, int plain, int system);
// Posts one key message with wParam = virtualKey and lParam = 0.
SendOutcome PostKey(const ChatTarget& target, int virtualKey, int kind, int plain, int system);

// Synthetic key presses: modifier3 and modifier2 (when non-zero), modifier1, key go down in
// that order, then come up in the same order, as one batch of input that nothing else can
// come between.
void PressKeys(int key, int modifier1, int modifier2, int modifier3);

struct KeyStroke {
  BYTE virtualKey;
  DWORD flags;  // 0 or KEYEVENTF_KEYUP
  bool operator==(const KeyStroke& o) const { return virtualKey == o.virtualKey && flags == o.flags; }
};
// Where PressKeys sends its key strokes; SendInput unless replaced.
using KeyEventSink = void (*)(const std::vector<KeyStroke>& strokes);
// Replaces the sink (null restores SendInput); returns the previous one.
KeyEventSink SetKeyEventSink(KeyEventSink sink);

// Reads the full text of the selected reply (empty when none is selected).
using SelectedReplyReader = std::string (*)();

// What a send does, in order, for the send mode (Set) and send key (Hotkey) of config.ini.
enum class SendStep {
  kActivateChat,    // ActivateWindow(chat window)
  kPause,           // 100 ms
  kType,            // every character posted
  kTaken,           // the chat window has taken everything so far
  kPostEnter,       // WM_KEYDOWN 13 posted
  kPressCtrlEnter,  // the chat window restored and in front, then Ctrl+Enter pressed
  kActivateMain,    // ActivateWindow(main window)
};
std::vector<SendStep> SendSteps(SendMode mode, SendKey key);

// The caption's progress note of a send, as the percentage of the reply taken.
std::string SendProgressText(size_t taken, size_t total);

// The reply list's double-click: finds the chat window under the centre and the selected
// reply, and sends it: typed into that window and, in automatic mode, followed by the send
// key. The send runs from a timer while the program goes on answering; a reply double-clicked
// during a send waits until that send has ended (its send key taken) and then goes as a
// message of its own to the window it was double-clicked for. When the window closes, a post
// fails, the send key cannot be delivered or the user stops the send, it stops there and the
// user is told why. Without a chat window it tells the user so in a message box owned by the
// main window.
void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply);
// Esc on the main window: stops the running send before its send key (what was typed stays)
// and drops the replies waiting behind it. False when no send was running.
bool StopSending();
// True while a send runs or waits.
bool SendsPending();

}  // namespace app
