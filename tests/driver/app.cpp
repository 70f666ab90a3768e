// A program under test: starting, ending and watching it.
#include "tests/driver/driver_internal.h"

#include "toolkit/base/text.h"

namespace drv {

using namespace internal;

// ---- A program under test -----------------------------------------------------------------

App::~App() {
  if (!process_) return;
  if (Running()) Kill();
  ReleaseHooks(pid_);
  CloseHandle(thread_);
  CloseHandle(process_);
}

bool App::Start(const std::string& exePath, const std::string& workDir, const std::string& arguments) {
  return Start(tk::WideFrom936(exePath), tk::WideFrom936(workDir), tk::WideFrom936(arguments));
}

bool App::Start(const std::wstring& exePath, const std::wstring& workDir, const std::wstring& arguments) {
  if (Running()) return false;
  if (process_) {  // started before and ended since: this object now watches the new process
    ReleaseHooks(pid_);
    CloseHandle(thread_);
    CloseHandle(process_);
    process_ = thread_ = nullptr;
    pid_ = 0;
    main_ = nullptr;
  }
  std::wstring command = L"\"" + exePath + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exePath.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      workDir.empty() ? nullptr : workDir.c_str(), &startup, &info))
    return false;
  process_ = info.hProcess;
  thread_ = info.hThread;
  pid_ = info.dwProcessId;
  return true;
}

bool App::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool App::WaitExit(DWORD timeoutMs) { return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0; }

DWORD App::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

void App::Kill() {
  if (!Running()) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, kTimeout);
}

HWND App::WaitMainWindow(const std::string& captionPrefix, DWORD timeoutMs) {
  Match match = Match().Prefix(captionPrefix);
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(pid_, match)) != nullptr || !Running(); }, timeoutMs);
  if (found) main_ = found;
  return found;
}

MessageBoxInfo App::FindMessageBox() const {
  for (HWND h : TopWindows(pid_))
    if (IsMessageBox(h)) return ReadMessageBox(h);
  return {};
}

MessageBoxInfo App::WaitMessageBox(DWORD timeoutMs) const {
  MessageBoxInfo info;
  WaitUntil([&] { return static_cast<bool>(info = FindMessageBox()); }, timeoutMs);
  return info;
}

InputBoxInfo App::FindInputBox() const {
  for (HWND h : TopWindows(pid_))
    if (IsInputBox(h)) return ReadInputBox(h);
  return {};
}

InputBoxInfo App::WaitInputBox(DWORD timeoutMs) const {
  InputBoxInfo info;
  WaitUntil([&] { return static_cast<bool>(info = FindInputBox()); }, timeoutMs);
  return info;
}

}  // namespace drv
