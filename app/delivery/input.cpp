#include "app/delivery/delivery.h"

namespace app {

namespace {

void SystemKeyEvent(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo) {
  keybd_event(virtualKey, scanCode, flags, extraInfo);
}

KeyEventSink keyEventSink = SystemKeyEvent;

void KeyEvent(int virtualKey, DWORD flags) {
  keyEventSink(static_cast<BYTE>(virtualKey), 0, flags, 0);
}

}  // namespace

KeyEventSink SetKeyEventSink(KeyEventSink sink) {
  KeyEventSink previous = keyEventSink;
  keyEventSink = sink ? sink : SystemKeyEvent;
  return previous;
}

void ActivateWindow(HWND window) {
  DWORD own = GetCurrentThreadId();
  DWORD target = GetWindowThreadProcessId(window, nullptr);
  AttachThreadInput(target, own, TRUE);
  SetActiveWindow(window);
  AttachThreadInput(target, own, FALSE);
}

void TypeText(HWND window, const std::string& text) {
  for (unsigned char byte : text) PostMessageA(window, WM_CHAR, byte, 0);
}

UINT KeyMessageFor(int kind, int plain, int system) {
  const UINT up = system != 0 ? WM_SYSKEYUP : WM_KEYUP;
  if (kind == 1 || plain == 0) return WM_CHAR;
  if (kind == 2 || kind == 3 || kind == 5) return up - 1;
  if (kind == 4) return up;
  return 0;
}

void PostKey(HWND window, int virtualKey, int kind, int plain, int system) {
  UINT message = KeyMessageFor(kind, plain, system);
  if (message != 0) PostMessageA(window, message, static_cast<WPARAM>(virtualKey), 0);
}

void PressKeys(int key, int modifier1, int modifier2, int modifier3) {
  if (modifier3 != 0) KeyEvent(modifier3, 0);
  if (modifier2 != 0) KeyEvent(modifier2, 0);
  KeyEvent(modifier1, 0);
  KeyEvent(key, 0);
  if (modifier3 != 0) KeyEvent(modifier3, KEYEVENTF_KEYUP);
  if (modifier2 != 0) KeyEvent(modifier2, KEYEVENTF_KEYUP);
  KeyEvent(modifier1, KEYEVENTF_KEYUP);
  KeyEvent(key, KEYEVENTF_KEYUP);
}

}  // namespace app
