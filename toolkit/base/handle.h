#pragma once
// One owner for every kind of handle: UniqueHandle<Traits> closes what it holds once, with
// the call that kind needs. Plus a scoped lock over the system's locks.
#include <windows.h>

namespace tk {

// Owns one handle; closes it once. Not copyable, movable.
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

// Traits of a kind that is null when absent.
template <typename T, auto CloseFunction>
struct NullAbsentTraits {
  using Value = T;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value h) { return h != nullptr; }
  static void Close(Value h) { CloseFunction(h); }
};

struct KernelHandleTraits {  // kernel objects that are NULL when absent
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Value h) { ::CloseHandle(h); }
};
struct FileHandleTraits : KernelHandleTraits {  // CreateFile's INVALID_HANDLE_VALUE
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
};
struct FindHandleTraits {  // FindFirstFile
  using Value = HANDLE;
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Value h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Value h) { ::FindClose(h); }
};

inline void DeleteGdiObject(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyHeap(HANDLE h) { ::HeapDestroy(h); }

using Handle = UniqueHandle<KernelHandleTraits>;
using FileHandle = UniqueHandle<FileHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;
template <typename GdiObject>  // HFONT, HBITMAP, HBRUSH...
using GdiHandle = UniqueHandle<NullAbsentTraits<GdiObject, DeleteGdiObject>>;
using FontHandle = GdiHandle<HFONT>;
using BitmapHandle = GdiHandle<HBITMAP>;
using IconHandle = UniqueHandle<NullAbsentTraits<HICON, ::DestroyIcon>>;
using CursorHandle = UniqueHandle<NullAbsentTraits<HCURSOR, ::DestroyCursor>>;
using HeapHandle = UniqueHandle<NullAbsentTraits<HANDLE, DestroyHeap>>;
using ModuleHandle = UniqueHandle<NullAbsentTraits<HMODULE, ::FreeLibrary>>;
using MenuHandle = UniqueHandle<NullAbsentTraits<HMENU, ::DestroyMenu>>;
using WindowHandle = UniqueHandle<NullAbsentTraits<HWND, ::DestroyWindow>>;  // destroyed on its own thread

// A critical section that lives as long as its owner.
class CriticalSection {
public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Lock() { EnterCriticalSection(&section_); }
  void Unlock() { LeaveCriticalSection(&section_); }

private:
  CRITICAL_SECTION section_;
};

// A slim reader/writer lock taken exclusively.
class SlimLock {
public:
  SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;
  void Lock() { AcquireSRWLockExclusive(&lock_); }
  void Unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

// Holds a lock for its scope.
template <typename Lockable>
class ScopedLock {
public:
  explicit ScopedLock(Lockable& lock) : lock_(lock) { lock_.Lock(); }
  ~ScopedLock() { lock_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

private:
  Lockable& lock_;
};

}  // namespace tk
