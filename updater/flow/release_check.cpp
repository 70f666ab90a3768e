#include "updater/flow/release_check.h"

#include <vector>

#include "toolkit/base/handle.h"
#include "toolkit/base/version.h"
#include "toolkit/ui/form.h"
#include "protocol/update_files.h"

namespace updater {
namespace {

struct Search {
  DWORD process;
  bool found;
};

BOOL CALLBACK FindFormOfProcess(HWND hwnd, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  // Created is enough: the program may hide its window at once (no chat window in sight).
  if (process == search->process && tk::IsFormClass(hwnd)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

bool Launch(const std::wstring& exe, const std::wstring& folder, PROCESS_INFORMATION* pi,
            const wchar_t* argument = nullptr) {
  std::wstring command = L"\"" + exe + L"\"";
  if (argument) command += std::wstring(L" ") + argument;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  return CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, pi) != 0;
}

}  // namespace

bool StartProgram(const std::wstring& exe, const std::wstring& folder) {
  PROCESS_INFORMATION pi = {};
  if (!Launch(exe, folder, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// The file version of the new program file. Read from a copy: the running program was
// started from the same path, and Wine answers a version query of that path from the
// running (old) program's resources.
std::string NewFileVersion(const std::wstring& exe) {
  wchar_t folder[MAX_PATH + 1], copy[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"rpv", 0, copy)) return tk::FileVersionOf(exe);
  std::string version = CopyFileW(exe.c_str(), copy, FALSE) ? tk::FileVersionOf(copy) : std::string();
  DeleteFileW(copy);
  return version;
}

ReleaseStart ProveNewRelease(const std::wstring& exe, const std::wstring& folder, const std::string& announced,
                             DWORD boundMs) {
  std::vector<unsigned long> want, have;
  if (!tk::ParseVersion(announced, &want) || !tk::ParseVersion(NewFileVersion(exe), &have) ||
      tk::CompareVersions(want, have) != 0)
    return ReleaseStart::WrongVersion;
  PROCESS_INFORMATION pi = {};
  if (!Launch(exe, folder, &pi, tk::kStartedByUpdaterArgument)) return ReleaseStart::NotStarted;
  tk::Handle process(pi.hProcess), thread(pi.hThread);
  ULONGLONG deadline = GetTickCount64() + boundMs;
  for (;;) {
    Search search{pi.dwProcessId, false};
    EnumWindows(FindFormOfProcess, reinterpret_cast<LPARAM>(&search));
    if (search.found) return ReleaseStart::Up;
    if (WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0) return ReleaseStart::Ended;
    if (GetTickCount64() >= deadline) {
      // A program that never shows its window would hold the files the way back restores.
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 5000);
      return ReleaseStart::TimedOut;
    }
  }
}

std::string ReleaseFailureText(ReleaseStart start) {
  switch (start) {
    case ReleaseStart::Up: return {};
    case ReleaseStart::WrongVersion: return "新的Repliqo.exe不是所宣布的版本";
    case ReleaseStart::NotStarted: return "新的Repliqo.exe无法启动";
    case ReleaseStart::Ended: return "新的Repliqo.exe启动后立即退出";
    case ReleaseStart::TimedOut: return "新的Repliqo.exe在30秒内没有显示主窗口";
  }
  return {};
}

}  // namespace updater
