#pragma once
#include <windows.h>

namespace tk {

// Owns one kernel handle; closes it once. Not copyable, movable.
template <typename Traits>
class UniqueHandle {
public:
  using Value = typename Traits::Value;
  UniqueHandle() = default;
  explicit UniqueHandle(Value h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  Value get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }
  Value release() {
    Value h = h_;
    h_ = Traits::Invalid();
    return h;
  }
  void reset(Value h = Traits::Invalid()) {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }

private:
  Value h_ = Traits::Invalid();
};

struct KernelHandleTraits {  // handles that are NULL when absent
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Value h) { ::CloseHandle(h); }
};
struct FileHandleTraits : KernelHandleTraits {  // CreateFile's INVALID_HANDLE_VALUE
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
};

using Handle = UniqueHandle<KernelHandleTraits>;
using FileHandle = UniqueHandle<FileHandleTraits>;

}  // namespace tk
