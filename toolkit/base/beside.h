#pragma once
// Work done on a thread of its own beside the caller's: Join waits for it and passes on what
// it threw. Without a thread (none could be made) it is done at once, on the caller's thread.
// The object is left only after the work ended: the destructor waits too. A thread of its own
// rather than the system's pool (as a save's checks use): it ends with the work and takes its
// stack with it, where the pool's idle workers stay (1.9 MB more idle private memory after a
// start at 100,000 entries).
#include <windows.h>

#include <exception>
#include <functional>

#include "toolkit/base/handle.h"

namespace tk {

class Beside {
public:
  explicit Beside(std::function<void()> work);
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside();
  // Waits for the work; rethrows what it threw (once).
  void Join();

private:
  static DWORD WINAPI Run(void* self);
  void Work();

  std::function<void()> work_;
  std::exception_ptr failed_;
  Handle thread_;
};

}  // namespace tk
