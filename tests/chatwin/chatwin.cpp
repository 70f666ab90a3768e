// Test chat window: stands in for the messenger's chat window in the tests.
//
//   chatwin.exe <logfile> [away] [reclaim]
//
// Registers the window class "TXGuiFoundation" and opens a 300 x 200 top-level window of that
// class covering the screen centre ("away": placed clear of the centre), with an Edit child
// placed away from the centre. The log file is created afresh; its first line is
//   ready <top-level window handle as decimal>
// written once the window exists. After that one line is appended for every WM_CHAR,
// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR that the window or its
// child receives:
//   <message number> <wParam> <milliseconds>
// all decimal, the time being QueryPerformanceCounter in milliseconds with three decimals (one
// clock for every process of the machine). Each line is written at once (WriteFile, no
// buffering), so another process may read the file at any time. Key messages are not
// translated, so every line is a message that really arrived.
//
// "reclaim": for 200 ms after each activation the window checks every 10 ms whether it is
// active in its thread but not the foreground window, and then takes the foreground. Under
// Wine, activating a window of another process through AttachThreadInput and SetActiveWindow
// leaves the desktop without a foreground window, and keybd_event input then reaches no
// window; with "reclaim" it reaches this one.
//
// Requests: WM_APP+1 to the top-level window, posted or sent (a sent request is done when the
// call returns), with wParam
//   0  move the window back over the screen centre (and the child away from it)
//   1  move the window away from the centre
//   2  put the child control under the screen centre (the window stays over it)
//   3  quit
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/clock.h"

namespace {

constexpr UINT kRequest = WM_APP + 1;
constexpr int kWidth = 300, kHeight = 200;
constexpr int kChildX = 8, kChildY = 8, kChildWidth = 120, kChildHeight = 24;

HANDLE logFile = INVALID_HANDLE_VALUE;
bool reclaim = false;
int reclaimTicks = 0;
constexpr UINT_PTR kReclaimTimer = 1;
HWND child = nullptr;
WNDPROC editProc = nullptr;

void WriteLine(const std::string& line) {
  std::string bytes = line + "\r\n";
  DWORD written = 0;
  WriteFile(logFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool IsKeyMessage(UINT message) {
  switch (message) {
    case WM_CHAR: case WM_KEYDOWN: case WM_KEYUP:
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
      return true;
    default:
      return false;
  }
}

void Record(UINT message, WPARAM wParam) {
  char line[96];
  std::snprintf(line, sizeof line, "%u %lu %.3f", message, static_cast<unsigned long>(wParam), NowMs());
  WriteLine(line);
}

POINT ScreenCentre() {
  return POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
}

void MoveOverCentre(HWND window) {
  POINT c = ScreenCentre();
  SetWindowPos(window, HWND_TOP, c.x - kWidth / 2, c.y - kHeight / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(child, nullptr, kChildX, kChildY, kChildWidth, kChildHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveAway(HWND window) {
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChildUnderCentre(HWND window) {
  POINT c = ScreenCentre();
  ScreenToClient(window, &c);
  SetWindowPos(child, HWND_TOP, c.x - kChildWidth / 2, c.y - kChildHeight / 2, kChildWidth, kChildHeight,
               SWP_NOACTIVATE);
}

LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsKeyMessage(message)) Record(message, wParam);
  return CallWindowProcA(editProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsKeyMessage(message)) {
    Record(message, wParam);
    return 0;
  }
  switch (message) {
    case WM_ACTIVATE:
      if (reclaim) {
        if (LOWORD(wParam) != WA_INACTIVE) {
          reclaimTicks = 20;
          SetTimer(hwnd, kReclaimTimer, 10, nullptr);
        } else {
          KillTimer(hwnd, kReclaimTimer);
        }
      }
      break;
    case WM_TIMER:
      if (wParam == kReclaimTimer) {
        // The activation is done once the activating thread has detached its input again.
        if (GetForegroundWindow() != hwnd && GetActiveWindow() == hwnd) {
          SetForegroundWindow(hwnd);
          KillTimer(hwnd, kReclaimTimer);
        } else if (--reclaimTicks <= 0) {
          KillTimer(hwnd, kReclaimTimer);
        }
      }
      return 0;
    case kRequest:
      switch (wParam) {
        case 0: MoveOverCentre(hwnd); break;
        case 1: MoveAway(hwnd); break;
        case 2: ChildUnderCentre(hwnd); break;
        case 3: DestroyWindow(hwnd); break;
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  bool away = false;
  for (int i = 2; i < __argc; ++i) {
    if (std::strcmp(__argv[i], "away") == 0) away = true;
    if (std::strcmp(__argv[i], "reclaim") == 0) reclaim = true;
  }

  logFile = CreateFileA(__argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (logFile == INVALID_HANDLE_VALUE) return 3;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "TXGuiFoundation";
  if (!RegisterClassA(&wc)) return 4;

  POINT c = ScreenCentre();
  HWND window = CreateWindowExA(0, "TXGuiFoundation", "chat", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                c.x - kWidth / 2, c.y - kHeight / 2, kWidth, kHeight, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 5;
  child = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, kChildX, kChildY, kChildWidth,
                          kChildHeight, window, nullptr, instance, nullptr);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChildProc)));
  if (away) MoveAway(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  char line[64];
  std::snprintf(line, sizeof line, "ready %lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
  WriteLine(line);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  CloseHandle(logFile);
  return 0;
}
