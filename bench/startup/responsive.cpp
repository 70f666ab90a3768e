// Starts a program and measures how long its first top-level window ever takes to answer a
// message while the program starts: from the moment the window exists, a WM_NULL round trip
// after another for WATCH_MS. Prints one line:
//   <longest round trip in ms> <round trips> <ms from start to the window>
// usage: bench_responsive PROGRAM WORKDIR WATCH_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench/process_window.h"

namespace {

// The program's own form, not the IME or other helper windows the system gives it.
bool TitledUnowned(HWND hwnd) { return GetWindow(hwnd, GW_OWNER) == nullptr && GetWindowTextLengthA(hwnd) > 0; }

double Now(LARGE_INTEGER frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_responsive PROGRAM WORKDIR WATCH_MS\n");
    return 2;
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  double start = Now(frequency);
  if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, argv[2], &si, &pi)) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  HWND found = nullptr;
  while (!found && Now(frequency) - start < 30000) {
    found = bench::TopLevelWindowOf(pi.dwProcessId, TitledUnowned);
    if (!found) Sleep(1);
  }
  double appeared = Now(frequency) - start;
  double longest = -1;
  int answers = 0;
  if (found) {
    double end = Now(frequency) + std::atoi(argv[3]);
    longest = 0;
    while (Now(frequency) < end) {
      double sent = Now(frequency);
      DWORD_PTR ignored = 0;
      BOOL answered = SendMessageTimeoutA(found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
      double took = Now(frequency) - sent;
      if (took > longest) longest = took;
      if (!answered) break;
      ++answers;
      Sleep(5);
    }
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  std::printf("%.1f %d %.1f\n", longest, answers, appeared);
  return longest < 0 ? 1 : 0;
}
