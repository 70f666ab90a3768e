#pragma once
// Finding the chat window under a point among other processes' windows, and telling whether
// a window found earlier still is that chat window.
#include <windows.h>

#include <string>
#include <vector>

#include "app/delivery/chat_classes.h"

namespace app {

// The top-level window that holds the point, passing over the windows of the thread
// `ignoredThread` (the program's GUI thread, which owns every window of the program): the
// system's answer when it belongs to another thread, else the first window of another thread
// in z-order (visible, not minimised, not click-through) whose outline holds the point. Null
// when there is none.
HWND TopWindowUnderPoint(POINT point, DWORD ignoredThread);

// Class name of the window (code page 936), spaces around it trimmed; empty when it has none.
std::string WindowClassName(HWND window);
// File name (no folder) of the image of the process that owns the window; empty when it
// cannot be read.
std::string WindowImageName(HWND window);

// The chat window found at the start of a send, with what identifies it: a closed window's
// handle may be given to another window later.
struct ChatTarget {
  HWND window = nullptr;
  DWORD processId = 0;
  DWORD threadId = 0;
  std::string className;
};

// The top-level window under the point, passing over the windows of the calling thread, when
// it counts as a chat window; a target with a null window otherwise.
ChatTarget ChatTargetAt(POINT point, const std::vector<ChatClass>& classes);
// True while the target's window exists, belongs to the same thread and still counts as a
// chat window.
bool IsStillChatWindow(const ChatTarget& target, const std::vector<ChatClass>& classes);

}  // namespace app
