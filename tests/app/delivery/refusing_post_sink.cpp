// The post sink of a test build of the program: a window captioned chatwin::kElevatedCaption
// stands for a window of higher rights, to which Windows refuses posts with
// ERROR_ACCESS_DENIED (UIPI). Wine has no integrity levels, so the refusal is made here.
// Linked as an object, it wins over the library's sink of the same name.
#include <cstring>

#include "app/delivery/post_sink.h"
#include "tests/chatwin/chatwin_client.h"

namespace app {

bool PostToChatWindow(HWND window, bool unicode, UINT message, WPARAM wParam, LPARAM lParam) {
  char caption[64] = "";
  GetWindowTextA(window, caption, sizeof caption);  // another process's window: no message sent
  if (std::strcmp(caption, chatwin::kElevatedCaption) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return (unicode ? PostMessageW(window, message, wParam, lParam) : PostMessageA(window, message, wParam, lParam)) !=
         FALSE;
}

}  // namespace app
