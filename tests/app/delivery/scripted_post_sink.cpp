// Linked as an object, this wins over the library's sink of the same name.
#include "tests/app/delivery/scripted_post_sink.h"

#include "app/delivery/post_sink.h"

namespace scripted_sink {

Script script;
int refused = 0;

}  // namespace scripted_sink

namespace app {

bool PostToChatWindow(HWND window, bool unicode, UINT message, WPARAM wParam, LPARAM lParam) {
  using scripted_sink::script;
  static int calls = 0;
  if (script.error != 0 && (script.refuseEvery == 0 || ++calls % script.refuseEvery == 0)) {
    ++scripted_sink::refused;
    SetLastError(script.error);
    return false;
  }
  return (unicode ? PostMessageW(window, message, wParam, lParam) : PostMessageA(window, message, wParam, lParam)) !=
         FALSE;
}

}  // namespace app
