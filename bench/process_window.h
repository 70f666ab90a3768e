#pragma once
// The benchmarks' way of finding a started program's window: the first top-level window of
// a process, in the system's z-order, that the caller accepts.
#include <windows.h>

namespace bench {

using WindowTest = bool (*)(HWND);

namespace detail {
struct WindowSearch {
  DWORD pid;
  WindowTest accept;
  HWND found;
};
inline BOOL CALLBACK TestWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !s->accept(hwnd)) return TRUE;
  s->found = hwnd;
  return FALSE;
}
}  // namespace detail

// nullptr while the process has no such window.
inline HWND TopLevelWindowOf(DWORD pid, WindowTest accept) {
  detail::WindowSearch s{pid, accept, nullptr};
  EnumWindows(detail::TestWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

}  // namespace bench
