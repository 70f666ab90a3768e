#include "trimmer/walk.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "toolkit/base/handle.h"

namespace {

using kestrum::TrimResult;

// A child process that stays alive for the test's duration and is ended afterwards.
class IdleChild {
public:
  IdleChild() {
    const char* bin = std::getenv("REPLIQO_TEST_BIN");
    if (!bin) return;
    std::string eventName = "repliqo_trimmer_ready_" + std::to_string(::GetCurrentProcessId());
    tk::Handle ready(::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!ready) return;
    std::string cmd = "\"" + std::string(bin) + "\\trimmer_idle_child.exe\" " + eventName;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    process_.reset(pi.hProcess);
    ::CloseHandle(pi.hThread);
    id_ = pi.dwProcessId;
    HANDLE waits[] = {ready.get(), process_.get()};
    running_ = ::WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
  }
  ~IdleChild() {
    if (process_) {
      ::TerminateProcess(process_.get(), 0);
      ::WaitForSingleObject(process_.get(), 30000);
    }
  }
  IdleChild(const IdleChild&) = delete;
  IdleChild& operator=(const IdleChild&) = delete;

  bool running() const { return running_; }
  DWORD id() const { return id_; }

private:
  tk::Handle process_;
  DWORD id_ = 0;
  bool running_ = false;
};

const TrimResult* Find(const std::vector<TrimResult>& results, DWORD pid) {
  auto it = std::find_if(results.begin(), results.end(), [pid](const TrimResult& r) { return r.processId == pid; });
  return it == results.end() ? nullptr : &*it;
}

std::set<DWORD> Ids(const std::vector<TrimResult>& results) {
  std::set<DWORD> ids;
  for (const TrimResult& r : results) ids.insert(r.processId);
  return ids;
}

constexpr DWORD kNoProcess = 0xFFFFFFFF;

DWORD FirstListedProcess(DWORD flags) {
  tk::FileHandle snapshot(::CreateToolhelp32Snapshot(flags, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  return snapshot && ::Process32First(snapshot.get(), &entry) ? entry.th32ProcessID : kNoProcess;
}

struct SnapshotCase {
  const char* name;
  DWORD flags;
};

class TrimWalk : public testing::TestWithParam<SnapshotCase> {};

TEST_P(TrimWalk, OpensAndTrimsOwnProcessAndChild) {
  IdleChild child;
  ASSERT_TRUE(child.running());
  std::vector<TrimResult> results;
  ASSERT_TRUE(kestrum::TrimAllProcesses(GetParam().flags, &results));

  const TrimResult* own = Find(results, ::GetCurrentProcessId());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->opened);
  EXPECT_TRUE(own->trimmed);
  const TrimResult* other = Find(results, child.id());
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->opened);
  EXPECT_TRUE(other->trimmed);
  // The first listed process (a long-lived system one) is walked too.
  ASSERT_NE(FirstListedProcess(GetParam().flags), kNoProcess);
  EXPECT_NE(Find(results, FirstListedProcess(GetParam().flags)), nullptr);
  // Each process once: the walk follows the snapshot, it does not repeat or loop.
  EXPECT_EQ(Ids(results).size(), results.size());
}

// The highest of a burst of fresh handle values: free slots are given out first, so it
// climbs by one slot (four) for every handle left open in between.
uintptr_t HandleHighWater() {
  std::vector<tk::Handle> probes;
  uintptr_t highest = 0;
  for (int i = 0; i < 64; ++i) {
    probes.emplace_back(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    highest = std::max(highest, reinterpret_cast<uintptr_t>(probes.back().get()));
  }
  return highest;
}

TEST_P(TrimWalk, RepeatedWalksLeaveNoHandlesBehind) {
  IdleChild child;
  ASSERT_TRUE(child.running());
  ASSERT_TRUE(kestrum::TrimAllProcesses(GetParam().flags));
  uintptr_t before = HandleHighWater();
  constexpr int kWalks = 20;  // at least two processes each: a leak climbs by 40 handles
  for (int i = 0; i < kWalks; ++i) ASSERT_TRUE(kestrum::TrimAllProcesses(GetParam().flags));
  EXPECT_LE(HandleHighWater(), before + 8 * 4);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, TrimWalk,
                         testing::Values(SnapshotCase{"Everything", kestrum::kSnapshotEverything},
                                         SnapshotCase{"ProcessesOnly", kestrum::kSnapshotProcesses}),
                         [](const testing::TestParamInfo<SnapshotCase>& info) { return info.param.name; });

// The process list is the same whichever other lists the snapshot carries. Other processes
// may start or end between two snapshots, so each kind is taken between two snapshots of the
// other: a process listed by both of those lived throughout and must be listed in between.
TEST(TrimWalkKinds, VisitTheSameProcesses) {
  IdleChild child;
  ASSERT_TRUE(child.running());
  std::vector<TrimResult> e1, p1, e2, p2;
  ASSERT_TRUE(kestrum::TrimAllProcesses(kestrum::kSnapshotEverything, &e1));
  ASSERT_TRUE(kestrum::TrimAllProcesses(kestrum::kSnapshotProcesses, &p1));
  ASSERT_TRUE(kestrum::TrimAllProcesses(kestrum::kSnapshotEverything, &e2));
  ASSERT_TRUE(kestrum::TrimAllProcesses(kestrum::kSnapshotProcesses, &p2));
  auto expectListedBetween = [](const std::vector<TrimResult>& before, const std::vector<TrimResult>& between,
                                const std::vector<TrimResult>& after, const char* kind) {
    std::set<DWORD> listed = Ids(between);
    for (DWORD pid : Ids(before)) {
      if (Find(after, pid)) {
        EXPECT_TRUE(listed.count(pid)) << kind << " misses process " << pid;
      }
    }
  };
  expectListedBetween(e1, p1, e2, "processes-only snapshot");
  expectListedBetween(p1, e2, p2, "full snapshot");
  for (DWORD pid : {::GetCurrentProcessId(), child.id()}) {
    EXPECT_TRUE(Find(p1, pid)) << pid;
    EXPECT_TRUE(Find(e2, pid)) << pid;
  }
}

}  // namespace
