// Cost of one trimming walk with each snapshot kind, side by side in one run, while a number
// of idle processes run beside it; also the snapshots alone and the `cleanup` export of the
// built library.
//
//   kestrum_bench [--idle-processes N] [--calls N] [--library PATH]
//   kestrum_bench --idle NAME      (internal: an idle process that reports to semaphore NAME)
//   kestrum_bench --hold N         (N idle processes until standard input ends, "holding" once
//                                   all run)
//   kestrum_bench --walk-every MS SECONDS --library PATH
//                                  (a bare program calling the export every MS ms: the floor
//                                   of the program's optimisation timer)
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "toolkit/base/handle.h"
#include "trimmer/walk.h"

namespace {

int RunIdle(const char* semaphoreName) {
  tk::Handle ready(::OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, semaphoreName));
  if (ready) ::ReleaseSemaphore(ready.get(), 1, nullptr);
  ::Sleep(INFINITE);
  return 0;
}

// Idle copies of this program, ended when the owner goes.
class IdleProcesses {
public:
  explicit IdleProcesses(int count) {
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string name = "kestrum_bench_ready_" + std::to_string(::GetCurrentProcessId());
    tk::Handle ready(::CreateSemaphoreA(nullptr, 0, count > 0 ? count : 1, name.c_str()));
    for (int i = 0; i < count; ++i) {
      std::string cmd = "\"" + std::string(self) + "\" --idle " + name;
      STARTUPINFOA si{};
      si.cb = sizeof(si);
      PROCESS_INFORMATION pi{};
      if (!::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) continue;
      ::CloseHandle(pi.hThread);
      processes_.emplace_back(pi.hProcess);
    }
    for (size_t i = 0; i < processes_.size(); ++i) {
      if (::WaitForSingleObject(ready.get(), 120000) != WAIT_OBJECT_0) break;
      ++running_;
    }
  }
  ~IdleProcesses() {
    for (tk::Handle& p : processes_) ::TerminateProcess(p.get(), 0);
    for (tk::Handle& p : processes_) ::WaitForSingleObject(p.get(), 30000);
  }
  IdleProcesses(const IdleProcesses&) = delete;
  IdleProcesses& operator=(const IdleProcesses&) = delete;
  int running() const { return running_; }

private:
  std::vector<tk::Handle> processes_;
  int running_ = 0;
};

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[size_t(p * double(v.size() - 1) + 0.5)];
}

// The snapshot and its walk alone, without opening anything: the share of the snapshot in
// the cost of a trimming walk.
void ListOnly(DWORD flags) {
  tk::FileHandle snapshot(::CreateToolhelp32Snapshot(flags, 0));
  if (!snapshot) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry)) {
  }
}

enum class Work { Trim, ListOnly, Export };

struct Kind {
  const char* name;
  Work work;
  DWORD flags;
  std::vector<double> times;
};

}  // namespace

int main(int argc, char** argv) {
  int idleCount = 50, calls = 300, walkEveryMs = 0, walkSeconds = 0;
  bool hold = false;
  const char* libraryPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--idle") && i + 1 < argc) return RunIdle(argv[i + 1]);
    if (!std::strcmp(argv[i], "--hold") && i + 1 < argc) {
      idleCount = std::atoi(argv[++i]);
      hold = true;
    } else if (!std::strcmp(argv[i], "--walk-every") && i + 2 < argc) {
      walkEveryMs = std::atoi(argv[++i]);
      walkSeconds = std::atoi(argv[++i]);
    }
    if (!std::strcmp(argv[i], "--idle-processes") && i + 1 < argc) idleCount = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--calls") && i + 1 < argc) calls = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--library") && i + 1 < argc) libraryPath = argv[++i];
  }

  using Cleanup = void (*)();
  Cleanup cleanup = nullptr;
  if (libraryPath) {
    HMODULE lib = ::LoadLibraryA(libraryPath);
    if (lib) cleanup = reinterpret_cast<Cleanup>(::GetProcAddress(lib, "cleanup"));
    if (!cleanup) std::printf("warning: no cleanup export in %s\n", libraryPath);
  }

  if (walkEveryMs > 0) {
    if (!cleanup) return 1;
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(walkSeconds) * 1000;
    while (::GetTickCount64() < end) {
      cleanup();
      ::Sleep(static_cast<DWORD>(walkEveryMs));
    }
    return 0;
  }

  IdleProcesses idle(idleCount);
  std::printf("idle processes running: %d of %d\n", idle.running(), idleCount);
  if (hold) {
    std::printf("holding\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
  }

  // What each kind visits, from one pair of walks.
  std::vector<kestrum::TrimResult> all, processes;
  kestrum::TrimAllProcesses(kestrum::kSnapshotEverything, &all);
  kestrum::TrimAllProcesses(kestrum::kSnapshotProcesses, &processes);
  auto describe = [](const char* name, const std::vector<kestrum::TrimResult>& r) {
    size_t opened = 0, trimmed = 0;
    for (const auto& e : r) opened += e.opened, trimmed += e.trimmed;
    std::printf("%-22s visited %3zu, opened %3zu, trimmed %3zu\n", name, r.size(), opened, trimmed);
  };
  describe("full snapshot (15)", all);
  describe("processes only (2)", processes);
  std::set<DWORD> a, b;
  for (const auto& e : all) a.insert(e.processId);
  for (const auto& e : processes) b.insert(e.processId);
  std::printf("same process ids: %s\n\n", a == b ? "yes" : "no");

  std::vector<Kind> kinds = {{"full snapshot (15)", Work::Trim, kestrum::kSnapshotEverything, {}},
                             {"processes only (2)", Work::Trim, kestrum::kSnapshotProcesses, {}},
                             {"  list only, full", Work::ListOnly, kestrum::kSnapshotEverything, {}},
                             {"  list only, processes", Work::ListOnly, kestrum::kSnapshotProcesses, {}}};
  if (cleanup) kinds.push_back({"Kestrum.dll cleanup", Work::Export, 0, {}});
  auto run = [cleanup](const Kind& k) {
    switch (k.work) {
      case Work::Trim: kestrum::TrimAllProcesses(k.flags); break;
      case Work::ListOnly: ListOnly(k.flags); break;
      case Work::Export: cleanup(); break;
    }
  };
  for (int warm = 0; warm < 5; ++warm) {
    for (const Kind& k : kinds) run(k);
  }
  // Interleaved, with the order turned every round, so drift hits every kind alike.
  for (int i = 0; i < calls; ++i) {
    for (size_t j = 0; j < kinds.size(); ++j) {
      Kind& k = kinds[(i % 2) ? kinds.size() - 1 - j : j];
      LARGE_INTEGER t0, t1;
      ::QueryPerformanceCounter(&t0);
      run(k);
      ::QueryPerformanceCounter(&t1);
      k.times.push_back(Microseconds(t0, t1));
    }
  }

  double baseline = Percentile(kinds[0].times, 0.5);
  std::printf("%-22s %12s %12s %12s %10s\n", "walk", "median us", "p10 us", "p90 us", "ratio");
  for (const Kind& k : kinds) {
    double median = Percentile(k.times, 0.5);
    std::printf("%-22s %12.1f %12.1f %12.1f %10.3f\n", k.name, median, Percentile(k.times, 0.1),
                Percentile(k.times, 0.9), baseline > 0 ? median / baseline : 0.0);
  }
  std::printf("(%d calls each; ratio = median / median of the full snapshot)\n", calls);
  return 0;
}
