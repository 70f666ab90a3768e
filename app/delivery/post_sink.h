#pragma once
// The one place where reply delivery posts a message to the chat window. It is a file of its
// own so that a test build can put a stand-in for it in front of the library (the failure a
// window of higher rights gives is not there to be had under every system).
#include <windows.h>

namespace app {

// PostMessageW to a Unicode window, PostMessageA to any other; false with the system's error
// (GetLastError) when the message could not be posted.
bool PostToChatWindow(HWND window, bool unicode, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace app
