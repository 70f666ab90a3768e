#include <windows.h>

#include "toolkit/caught.h"
#include "trimmer/walk.h"

// Trims the working set of every process that can be opened. The main program calls this at
// every tick of a 1 ms timer, so the walk takes the cheapest snapshot that still lists every
// process.
extern "C" void cleanup() {
  try {
    kestrum::TrimAllProcesses(kestrum::kSnapshotProcesses);
  } catch (...) {
    tk::RecordCaught("cleanup");
  }
}
