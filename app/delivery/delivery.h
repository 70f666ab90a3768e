#pragma once
// Reply delivery: finding the chat window under the screen centre, following its presence
// with the main window, and typing a reply into it. Texts are code page 936 byte strings.
#include <windows.h>

#include <string>
#include <vector>

#include "app/delivery/chat_window.h"

namespace app {

// Sets chatWindow to the chat window under the screen centre (the program's own windows are
// looked through), else to null.
void ProbechatWindow();
// The chat window under the screen centre with what identifies it (a null window when none).
ChatTarget ProbeChatTarget();

// The probe timer's tick: with autoShowHide 1 the main window is visible exactly while a
// chat window is under the centre; with 0 it is made visible and the probe still runs.
void ProbeTimerTick(HWND mainWindow);

// Why a send stopped before its end.
enum class SendStop {
  kNone,
  kWindowGone,     // the chat window closed or is no chat window any more
  kAccessDenied,   // the chat window runs with higher rights than the program
  kNotResponding,  // its message queue stayed full
  kPostFailed,     // any other failure to post
  kNotInFront,     // the send key needs the chat window in front, and it is not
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
// Types the text into the target with one WM_CHAR per unit, in order, in bursts that leave the
// chat window time to take them (a posted-message queue holds at most 10,000 messages), and
// retrying while its queue is full. Stops when the target stops being the chat window or a
// post fails.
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

// The reply list's double-click: types the selected reply into the chat window under the
// centre and, in automatic mode, presses the send key. Everything goes to the window found at
// the start; when it closes or a post fails on the way, the send stops there and the user is
// told why. Without a chat window it tells the user so in a message box owned by the main
// window.
void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply);

}  // namespace app
