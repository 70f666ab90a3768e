#pragma once
// Work done on a thread of its own beside the caller's: Join waits for it and passes on what
// it threw. Without a thread (none could be made) it is done at once, on the caller's thread.
// The object is left only after the work ended: the destructor waits too.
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
