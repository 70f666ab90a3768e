// Test chat window: stands in for the messenger's chat window in the tests.
//
//   chatwin.exe <logfile> [away] [unicode] [elevated] [class=<name>] [slow=<ms>] [hang=<ms>@<n>]
//
// Registers the window class "TXGuiFoundation" (or <name>) and opens a 300 x 200 top-level
// window of that class covering the screen centre ("away": placed clear of the centre), with
// an Edit child placed away from the centre. "unicode" makes both Unicode windows (W class,
// W message loop), so every WM_CHAR arrives as one UTF-16 unit; otherwise they are ANSI
// windows and a double-byte character arrives as two bytes. "elevated" gives the window the
// caption that test builds of the program treat as a window of higher rights
// (chatwin::kElevatedCaption). "slow=<ms>" makes the window take that long (a fraction of a
// millisecond allowed) over every WM_CHAR, as a busy chat window does; "hang=<ms>@<n>" makes it
// stop taking messages for that long once, after its n-th WM_CHAR. The program may run under another file name (a copy named like
// the messenger's or a browser's process). The log file is created afresh; its first line is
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
// Requests: WM_APP+1 to the top-level window, posted or sent (a sent request is done when the
// call returns), with wParam
//   0  move the window back over the screen centre (and the child away from it)
//   1  move the window away from the centre
//   2  put the child control under the screen centre (the window stays over it)
//   3  quit
//   4  minimise the window
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/chatwin/chatwin_client.h"
#include "tests/support/clock.h"

namespace {

using chatwin::kRequest;
constexpr int kWidth = 300, kHeight = 200;
constexpr int kChildX = 8, kChildY = 8, kChildWidth = 120, kChildHeight = 24;

HANDLE logFile = INVALID_HANDLE_VALUE;
bool unicode = false;
HWND child = nullptr;
WNDPROC editProc = nullptr;
double slowMs = 0;        // spent on every WM_CHAR
double hangMs = 0;        // spent once, after the hangAfter-th WM_CHAR
unsigned long hangAfter = 0;
unsigned long charsSeen = 0;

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

// Busy, not asleep: a slow window's thread works through its queue, it does not wait.
void Spend(double ms) {
  const double until = NowMs() + ms;
  while (NowMs() < until) {
  }
}

// What a slow or hanging chat window does with a character once it has recorded it.
void TakeTime(UINT message) {
  if (message != WM_CHAR) return;
  ++charsSeen;
  if (slowMs > 0) Spend(slowMs);
  if (hangMs > 0 && charsSeen == hangAfter) Sleep(static_cast<DWORD>(hangMs));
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
  if (IsKeyMessage(message)) {
    Record(message, wParam);
    TakeTime(message);
  }
  return unicode ? CallWindowProcW(editProc, hwnd, message, wParam, lParam)
                 : CallWindowProcA(editProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsKeyMessage(message)) {
    Record(message, wParam);
    TakeTime(message);
    return 0;
  }
  switch (message) {
    case kRequest:
      switch (wParam) {
        case 0: MoveOverCentre(hwnd); break;
        case 1: MoveAway(hwnd); break;
        case 2: ChildUnderCentre(hwnd); break;
        case 3: DestroyWindow(hwnd); break;
        case 4: ShowWindow(hwnd, SW_MINIMIZE); break;
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return unicode ? DefWindowProcW(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

template <typename WindowClass>
void FillClass(WindowClass& wc, HINSTANCE instance) {
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
}

bool RegisterChatClass(HINSTANCE instance, const std::string& name) {
  if (unicode) {
    const std::wstring wide = Wide(name);
    WNDCLASSW wc = {};
    FillClass(wc, instance);
    wc.lpszClassName = wide.c_str();
    return RegisterClassW(&wc) != 0;
  }
  WNDCLASSA wc = {};
  FillClass(wc, instance);
  wc.lpszClassName = name.c_str();
  return RegisterClassA(&wc) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  bool away = false, elevated = false;
  std::string className = "TXGuiFoundation";
  for (int i = 2; i < __argc; ++i) {
    const std::string option = __argv[i];
    if (option == "away") away = true;
    if (option == "unicode") unicode = true;
    if (option == "elevated") elevated = true;
    if (option.compare(0, 6, "class=") == 0) className = option.substr(6);
    if (option.compare(0, 5, "slow=") == 0) slowMs = std::atof(option.c_str() + 5);
    if (option.compare(0, 5, "hang=") == 0) {
      char* at = nullptr;
      hangMs = std::strtod(option.c_str() + 5, &at);
      hangAfter = *at == '@' ? std::strtoul(at + 1, nullptr, 10) : 1;
    }
  }

  logFile = CreateFileA(__argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (logFile == INVALID_HANDLE_VALUE) return 3;

  const std::string caption = elevated ? chatwin::kElevatedCaption : "chat";
  if (!RegisterChatClass(instance, className)) return 4;
  // The class and the child's subclassing decide whether a window is a Unicode window.
  POINT c = ScreenCentre();
  HWND window = CreateWindowExW(0, Wide(className).c_str(), Wide(caption).c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, c.x - kWidth / 2, c.y - kHeight / 2,
                                kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 5;
  child = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, kChildX, kChildY, kChildWidth,
                          kChildHeight, window, nullptr, instance, nullptr);
  const LONG_PTR childProc = reinterpret_cast<LONG_PTR>(ChildProc);
  editProc = reinterpret_cast<WNDPROC>(unicode ? SetWindowLongPtrW(child, GWLP_WNDPROC, childProc)
                                               : SetWindowLongPtrA(child, GWLP_WNDPROC, childProc));
  if (away) MoveAway(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  char line[64];
  std::snprintf(line, sizeof line, "ready %lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
  WriteLine(line);

  MSG msg;
  if (unicode) {
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  } else {
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  }
  CloseHandle(logFile);
  return 0;
}
