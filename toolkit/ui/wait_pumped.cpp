#include "toolkit/ui/wait_pumped.h"

#include <windows.h>

#include <cstdint>

#include "toolkit/ui/events.h"
#include "toolkit/base/handle.h"

namespace tk {

namespace {

int64_t MillisecondsPerUnit(int pump, int unit) {
  if (unit == 0 && pump == 0) return 18000000;
  switch (unit) {
    case 0: return 1;
    case 1: return 1000;
    case 2: return 60000;
    case 3: return 3600000;
    default: return unit;
  }
}

// Key, mouse-move, mouse-button, posted, timer, paint, sent and hot-key messages.
constexpr DWORD kWakeMask = 255;

}  // namespace

int WaitPumped(int amount, int pump, int unit) {
  // Negative: relative to now, in 100-nanosecond intervals.
  LARGE_INTEGER due;
  due.QuadPart = static_cast<int64_t>(amount) * MillisecondsPerUnit(pump, unit) * -10000;
  tk::Handle timer(CreateWaitableTimerW(nullptr, FALSE, nullptr));
  SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE);
  HANDLE handle = timer.get();
  for (;;) {
    DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, kWakeMask);
    if (result == WAIT_OBJECT_0) break;
    // Without a timer there is nothing to wait for: return rather than spin for ever.
    if (result == WAIT_FAILED) break;
    tk::ProcessPendingEvents();
  }
  return 1;
}

}  // namespace tk
