#pragma once
#include <windows.h>

#include <vector>

namespace kestrum {

// Snapshot kinds for the walk: everything the system offers (processes, threads, modules
// and heaps), or the process list alone, which is all the walk reads.
constexpr DWORD kSnapshotEverything = 15;
constexpr DWORD kSnapshotProcesses = 2;

// What happened to one process of the walk.
struct TrimResult {
  DWORD processId;
  bool opened;   // OpenProcess gave a handle
  bool trimmed;  // SetProcessWorkingSetSize returned 1
};

// Takes a snapshot with `snapshotFlags`, opens every listed process with all access rights
// and asks the system to trim its working set; processes that cannot be opened or trimmed
// are skipped. Every handle is closed. When `results` is given, one entry per visited
// process is appended. Returns false when no snapshot could be taken.
bool TrimAllProcesses(DWORD snapshotFlags, std::vector<TrimResult>* results = nullptr);

}  // namespace kestrum
