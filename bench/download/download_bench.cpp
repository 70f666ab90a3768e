// One timed download under Wine, printed as "seconds bytes cpu_seconds peak_working_set
// peak_private": through our engine, or through a bare WinINet read loop as the floor.
// usage: bench_download engine|bare|bare_write URL SAVE_DIR FILE_NAME
#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/task_states.h"
#include "engine/xldl.h"
#include "toolkit/base/text.h"

namespace {

std::wstring Wide(const char* text) { return tk::WideFrom936(text); }

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / f.QuadPart;
}

double CpuSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto s = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
  return s(kernel) + s(user);
}

// Bytes fetched through the engine, or -1 on failure.
long long EngineDownload(const std::wstring& url, const std::wstring& dir, const std::wstring& name) {
  std::vector<char> block(xl::kParamBlock, '\0');
  auto* p = reinterpret_cast<xl::TaskParam*>(block.data());
  wcsncpy(p->szTaskUrl, url.c_str(), 2083);
  wcsncpy(p->szSavePath, dir.c_str(), 259);
  wcsncpy(p->szFilename, name.c_str(), 259);
  p->nReserved1 = 5;
  p->DisableAutoRename = 1;
  XL_Init();
  HANDLE task = XL_CreateTask(p);
  if (!task || !XL_StartTask(task)) return -1;
  std::vector<char> infoBlock(xl::kInfoBlock, '\0');
  auto* info = reinterpret_cast<xl::TaskInfo*>(infoBlock.data());
  for (;;) {
    if (XL_QueryTaskInfoEx(task, info)) {
      if (info->stat == xl::kStateComplete) return info->nTotalDownload;
      if (info->stat == xl::kStateFailed) return -1;
    }
    Sleep(5);
  }
}

// The same request through WinINet with the same buffer size; optionally into a file.
long long BareDownload(const std::wstring& url, const std::wstring& path, bool write) {
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = 1;
  if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) return -1;
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength), object(parts.lpszUrlPath, parts.dwUrlPathLength);
  HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectW(session, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"GET", object.c_str(), nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  if (!request || !HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return -1;
  HANDLE file = write ? CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)
                      : INVALID_HANDLE_VALUE;
  std::vector<char> buffer(1 << 20);
  long long total = 0;
  DWORD read = 0;
  while (InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) && read > 0) {
    if (write) {
      DWORD written = 0;
      WriteFile(file, buffer.data(), read, &written, nullptr);
    }
    total += read;
  }
  if (write) CloseHandle(file);
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s engine|bare|bare_write URL SAVE_DIR FILE_NAME\n", argv[0]);
    return 2;
  }
  std::wstring url = Wide(argv[2]), dir = Wide(argv[3]), name = Wide(argv[4]);
  double cpu0 = CpuSeconds(), t0 = Now();
  long long bytes = std::strcmp(argv[1], "engine") == 0
                        ? EngineDownload(url, dir, name)
                        : BareDownload(url, dir + L"\\" + name, std::strcmp(argv[1], "bare_write") == 0);
  double seconds = Now() - t0, cpu = CpuSeconds() - cpu0;
  PROCESS_MEMORY_COUNTERS m = {};
  m.cb = sizeof m;
  GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
  std::printf("%.4f %lld %.4f %lu %lu\n", seconds, bytes, cpu, static_cast<unsigned long>(m.PeakWorkingSetSize),
              static_cast<unsigned long>(m.PeakPagefileUsage));
  return bytes < 0 ? 1 : 0;
}
