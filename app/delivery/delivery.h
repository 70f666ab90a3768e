#pragma once
// Reply delivery: finding the chat window under the screen centre, following its presence
// with the main window, and typing a reply into it. Texts are code page 936 byte strings.
#include <windows.h>

#include <string>

namespace app {

// The chat window's class; only a top-level window of this class under the centre counts.
inline constexpr const char* kChatWindowClass = "TXGuiFoundation";

// Sets chatWindow to the window under the screen centre when its class is the chat
// window's, else to null.
void ProbechatWindow();

// The probe timer's tick: with autoShowHide 1 the main window is visible exactly while a
// chat window is under the centre; with 0 it is made visible and the probe still runs.
void ProbeTimerTick(HWND mainWindow);

// Makes the window the active window of its thread (attaching to that thread's input).
void ActivateWindow(HWND window);
// Posts each byte of the text as one WM_CHAR (0-255), in order: lead byte first.
void TypeText(HWND window, const std::string& text);
// The key message PostKey posts for a kind (1..5), or 0 when it posts nothing.
UINT KeyMessageFor(int kind, int plain, int system);
// Posts one key message with wParam = virtualKey and lParam = 0.
void PostKey(HWND window, int virtualKey, int kind, int plain, int system);
// Synthetic key presses: modifier3 and modifier2 (when non-zero), modifier1, key go down in
// that order, then come up in the same order.
void PressKeys(int key, int modifier1, int modifier2, int modifier3);

// Where PressKeys sends its key events; keybd_event unless replaced.
using KeyEventSink = void (*)(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);
// Replaces the sink (null restores keybd_event); returns the previous one.
KeyEventSink SetKeyEventSink(KeyEventSink sink);

// Reads the reply list's selected text (empty when none is selected).
using SelectedReplyReader = std::string (*)();

// The reply list's double-click: types the selected reply into the chat window under the
// centre and, in automatic mode, presses the send key. Without a chat window it tells the
// user so in a message box owned by the main window.
void SendSelectedReply(HWND mainWindow, SelectedReplyReader selectedReply);

}  // namespace app
