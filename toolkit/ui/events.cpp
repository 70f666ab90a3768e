#include "toolkit/ui/events.h"

#include <windows.h>

#include "toolkit/ui/form.h"

namespace tk {

bool TranslateForForms(MSG& msg);  // form.cpp: keyboard navigation of the active form

namespace {
void (*exitRoutine)() = nullptr;
}

void ProcessPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!TranslateForForms(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

int RunEventLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!TranslateForForms(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

void SetExitRoutine(void (*routine)()) { exitRoutine = routine; }

void EndProgram(int code) {
  RemoveTrayIcons();
  if (exitRoutine) {
    void (*routine)() = exitRoutine;
    exitRoutine = nullptr;
    routine();
  }
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace tk
