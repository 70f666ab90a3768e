#pragma once
// A timed wait of the GUI thread that keeps dispatching its window messages.

namespace tk {

// Waits amount x unit (unit 0 milliseconds, 1 seconds, 2 minutes, 3 hours, any other value
// the milliseconds per amount; unit 0 with pump 0 counts units of 5 hours) while processing
// the thread's pending events; handlers run inside the wait and may wait again. Returns 1.
int WaitPumped(int amount, int pump, int unit);

}  // namespace tk
