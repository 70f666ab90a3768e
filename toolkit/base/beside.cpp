#include "toolkit/base/beside.h"

#include <utility>

namespace tk {

Beside::Beside(std::function<void()> work) : work_(std::move(work)) {
  thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
  if (!thread_) Work();
}

Beside::~Beside() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

void Beside::Join() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

DWORD WINAPI Beside::Run(void* self) {
  static_cast<Beside*>(self)->Work();
  return 0;
}

void Beside::Work() {
  try {
    work_();
  } catch (...) {
    failed_ = std::current_exception();
  }
}

}  // namespace tk
