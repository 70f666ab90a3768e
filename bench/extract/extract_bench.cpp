// extract_bench ARCHIVE TARGET_FOLDER: installs the package once as the updater does (the
// replaced files handed over to the new release's start) and prints "ok=<0|1> entries=<n>
// ms=<extraction> staging_ms=<reading into staging> base_ws_kb=<before> peak_ws_kb=<peak>
// peak_private_kb=<peak>".
// extract_bench --settle TARGET_FOLDER: what the new release's start then does on a worker
// (the staging folders settled and removed), printing "cleanup_ms=<time>".
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "protocol/update_files.h"
#include "updater/flow/extract.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_bench ARCHIVE TARGET_FOLDER | --settle TARGET_FOLDER\n");
    return 2;
  }
  PROCESS_MEMORY_COUNTERS before{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // The last entry's event comes before the files are moved into place, the 100 after it.
  LARGE_INTEGER staged = start;
  // The paths as the system has them, whatever its code page.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide || count != 3) return 2;
  auto ms = [&](LARGE_INTEGER from, LARGE_INTEGER to) {
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
  };
  if (std::wstring(wide[1]) == L"--settle") {
    std::wstring folder = wide[2];
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    bool left = tk::RemoveStagingFolders(folder);
    QueryPerformanceCounter(&end);
    std::printf("ok=%d cleanup_ms=%.1f\n", left ? 0 : 1, ms(start, end));
    return left ? 1 : 0;
  }
  updater::ExtractResult r = updater::ExtractPackage(wide[1], wide[2], [&](int percent) {
    if (percent < 100) QueryPerformanceCounter(&staged);
  });
  updater::HandOver(r);
  QueryPerformanceCounter(&end);
  PROCESS_MEMORY_COUNTERS after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  std::printf("ok=%d entries=%d ms=%.1f staging_ms=%.1f base_ws_kb=%lu peak_ws_kb=%lu peak_private_kb=%lu\n",
              r.ok ? 1 : 0, r.entries, ms(start, end), ms(start, staged), static_cast<unsigned long>(before.WorkingSetSize / 1024),
              static_cast<unsigned long>(after.PeakWorkingSetSize / 1024),
              static_cast<unsigned long>(after.PeakPagefileUsage / 1024));
  if (!r.ok) std::fprintf(stderr, "failed: %s\n", r.error.c_str());
  return r.ok ? 0 : 1;
}
