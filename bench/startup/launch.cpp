// Starts a program, times it until a visible top-level window of its process appears and until
// that window first answers a message, and optionally reports its private memory after it has
// idled. Prints one line:
//   <ms to visible window> <ms to its first answer> <private bytes after idling or 0>
// usage: bench_launch PROGRAM WORKDIR IDLE_MS
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "bench/process_window.h"

namespace {

bool VisibleUnowned(HWND hwnd) { return IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_launch PROGRAM WORKDIR IDLE_MS\n");
    return 2;
  }
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, argv[2], &si, &pi)) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  HWND found = nullptr;
  double ms = -1;
  for (;;) {
    found = bench::TopLevelWindowOf(pi.dwProcessId, VisibleUnowned);
    QueryPerformanceCounter(&now);
    double elapsed = 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
    if (found) {
      ms = elapsed;
      break;
    }
    if (elapsed > 30000) break;
    Sleep(1);
  }
  double answered = -1;
  if (found) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) {
      QueryPerformanceCounter(&now);
      answered = 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
    }
  }
  SIZE_T privateBytes = 0;
  int idle = std::atoi(argv[3]);
  if (idle > 0 && found) {
    Sleep(static_cast<DWORD>(idle));
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
      privateBytes = counters.PrivateUsage;
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  std::printf("%.1f %.1f %lu\n", ms, answered, static_cast<unsigned long>(privateBytes));
  return ms < 0 ? 1 : 0;
}
