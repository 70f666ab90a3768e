#pragma once
// Runs the test chat window (chatwin.exe, see chatwin.cpp for its interface) from a test and
// reads what it received. Header only: include it and link nothing more.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace chatwin {

constexpr UINT kRequest = WM_APP + 1;
// Caption of a window started with "elevated"; test builds of the program refuse to post to it
// as Windows refuses posts to a window of higher rights.
constexpr char kElevatedCaption[] = "chat (elevated)";
enum Request : WPARAM { kOverCentre = 0, kAway = 1, kChildUnderCentre = 2, kQuit = 3, kMinimise = 4 };

struct Received {
  UINT message;
  WPARAM wParam;
  double ms;  // QueryPerformanceCounter in milliseconds
};

inline std::string TestBinDir() {
  char buffer[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA("REPLIQO_TEST_BIN", buffer, sizeof buffer);
  return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

inline std::string ReadShared(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

// The test chat window program.
inline std::string Program() { return TestBinDir() + "\\chatwin.exe"; }

class Process {
public:
  Process() = default;
  ~Process() { Stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts chatwin.exe (or a copy of it at `program`) with the log at logPath and options
  // such as "away" or "unicode"; returns once its window exists (false when it did not start
  // within the time-out, which is generous: a Wine start beside a parallel run on two cores can
  // take over ten seconds).
  bool Start(const std::string& logPath, const std::string& options = "", const std::string& program = "",
             DWORD timeoutMs = 30000) {
    logPath_ = logPath;
    received_.clear();
    read_ = 0;
    readyRead_ = false;
    DeleteFileA(logPath.c_str());
    const std::string exe = program.empty() ? Program() : program;
    std::string command = "\"" + exe + "\" \"" + logPath + "\" " + options;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return false;
    process_ = info.hProcess;
    CloseHandle(info.hThread);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!window_ && GetTickCount64() < deadline) {
      std::string log = ReadShared(logPath_);
      size_t end = log.find("\r\n");
      if (log.compare(0, 6, "ready ") == 0 && end != std::string::npos)
        window_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(log.c_str() + 6, nullptr, 10)));
      else
        Sleep(20);
    }
    return window_ != nullptr;
  }

  // Asks the window to quit and waits for the process; kills it when it does not end.
  void Stop() {
    if (!process_) return;
    if (window_) PostMessageA(window_, kRequest, kQuit, 0);
    if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
    process_ = nullptr;
    window_ = nullptr;
  }

  HWND Window() const { return window_; }
  DWORD Id() const { return process_ ? GetProcessId(process_) : 0; }
  bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

  // Carries out a request and returns once the window has done it.
  bool Ask(Request request) const {
    DWORD_PTR result = 0;
    return window_ && SendMessageTimeoutA(window_, kRequest, request, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
  }

  // Everything received so far, in order.
  std::vector<Received> Messages() const {
    Update();
    return received_;
  }
  // How many messages have been received so far.
  size_t Count() const {
    Update();
    return received_.size();
  }

  // Waits until at least count messages have arrived; false on time-out. Each look reads only
  // what the log gained since the last one: a waiting test or benchmark loads the machine as
  // little at the millionth message as at the first.
  bool WaitMessages(size_t count, DWORD timeoutMs = 10000) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (Count() < count) {
      if (GetTickCount64() > deadline) return false;
      Sleep(10);
    }
    return true;
  }

private:
  // Reads the lines appended to the log since the last call (a line still being written is
  // kept for the next).
  void Update() const {
    HANDLE file = CreateFileA(logPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(read_);
    std::string bytes;
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
      char chunk[65536];
      DWORD got = 0;
      while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    }
    CloseHandle(file);
    size_t line = 0;
    for (size_t end; (end = bytes.find("\r\n", line)) != std::string::npos; line = end + 2) {
      if (!readyRead_) {
        readyRead_ = true;  // the ready line
        continue;
      }
      const char* text = bytes.c_str() + line;
      char* next = nullptr;
      Received r;
      r.message = static_cast<UINT>(std::strtoul(text, &next, 10));
      r.wParam = static_cast<WPARAM>(std::strtoul(next, &next, 10));
      r.ms = std::strtod(next, nullptr);
      received_.push_back(r);
    }
    read_ += line;
  }

  std::string logPath_;
  HANDLE process_ = nullptr;
  HWND window_ = nullptr;
  // What the log has given so far, and how many of its bytes that took.
  mutable std::vector<Received> received_;
  mutable unsigned long long read_ = 0;
  mutable bool readyRead_ = false;
};

}  // namespace chatwin
