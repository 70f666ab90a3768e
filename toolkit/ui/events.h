#pragma once
// The GUI thread's event services.

namespace tk {

// Dispatches every message queued for this thread, then returns. A WM_QUIT taken from the
// queue is posted again so that the outer loop still sees it.
void ProcessPendingEvents();
// Runs the thread's event loop until WM_QUIT; returns its exit code.
int RunEventLoop();
// Registers the routine that EndProgram runs before the process ends.
void SetExitRoutine(void (*routine)());
// Runs the exit routine, then ends the process with the code.
[[noreturn]] void EndProgram(int code);

}  // namespace tk
