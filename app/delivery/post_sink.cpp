#include "app/delivery/post_sink.h"

namespace app {

bool PostToChatWindow(HWND window, bool unicode, UINT message, WPARAM wParam, LPARAM lParam) {
  return (unicode ? PostMessageW(window, message, wParam, lParam) : PostMessageA(window, message, wParam, lParam)) !=
         FALSE;
}

}  // namespace app
