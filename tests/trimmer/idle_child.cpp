// A process that does nothing until it is ended: it sets the named event given on its
// command line once it runs, so the starter knows it is listed by the system.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc > 1) {
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready) {
      ::SetEvent(ready);
      ::CloseHandle(ready);
    }
  }
  ::Sleep(INFINITE);
  return 0;
}
