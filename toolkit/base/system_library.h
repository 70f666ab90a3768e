#pragma once
// System libraries that only some of the work needs (the network, signatures, the file
// dialogs, the shell's icon and folders, the window manager's attributes) are loaded at their
// first use instead of with the process, so that starting the program does not wait for them
// and what they bring along. A library comes from the system folder only: a file of the same
// name beside the program or in the current folder is never loaded in its place.
//
// A library or function that cannot be had makes the call fail as the function itself fails
// (its failure value, GetLastError ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND), so callers
// keep the one failure path they already have; FailureText words it for a message.
#include <windows.h>

#include <atomic>
#include <string>

namespace tk {

class SystemLibrary {
public:
  explicit constexpr SystemLibrary(const wchar_t* fileName) : fileName_(fileName) {}
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // Loads the library at the first call from any thread and keeps it for the process's life;
  // null, with the system's error in GetLastError, when it cannot be loaded (it is tried again
  // at the next call).
  HMODULE Module();
  // The export, or null with the system's error.
  FARPROC Find(const char* exportName);
  const wchar_t* FileName() const { return fileName_; }

private:
  const wchar_t* fileName_;
  std::atomic<HMODULE> module_{nullptr};
};

// One function of a system library, called as the function is: the first call looks it up.
template <typename Function>
class SystemFunction;

template <typename Result, typename... Arguments>
class SystemFunction<Result WINAPI(Arguments...)> {
public:
  using Pointer = Result(WINAPI*)(Arguments...);
  // `failed` is what the call gives when the function cannot be had: the value by which the
  // function itself tells a failure.
  constexpr SystemFunction(SystemLibrary& library, const char* name, Result failed)
      : library_(library), name_(name), failed_(failed) {}
  SystemFunction(const SystemFunction&) = delete;
  SystemFunction& operator=(const SystemFunction&) = delete;

  Result operator()(Arguments... arguments) const {
    Pointer function = Resolve();
    return function ? function(arguments...) : failed_;
  }
  // Whether the library and the function can be had (loads the library).
  bool Available() const { return Resolve() != nullptr; }
  SystemLibrary& Library() const { return library_; }

private:
  Pointer Resolve() const {
    Pointer function = cached_.load(std::memory_order_acquire);
    if (!function) {
      function = reinterpret_cast<Pointer>(reinterpret_cast<void*>(library_.Find(name_)));
      if (function) cached_.store(function, std::memory_order_release);
    }
    return function;
  }

  SystemLibrary& library_;
  const char* name_;
  Result failed_;
  mutable std::atomic<Pointer> cached_{nullptr};
};

// "系统组件 <file> 无法加载（错误 <code>）" for the error a failed call left (code page 936),
// for the message that tells the user why a step could not be done.
std::string FailureText(const SystemLibrary& library, DWORD error);

// shell32: the special folders, opening a document or address, the notification-area icons.
SystemLibrary& ShellLibrary();

}  // namespace tk
