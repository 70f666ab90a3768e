#include <windows.h>

#include "toolkit/base/caught.h"
#include "trimmer/walk.h"

// Trims the working set of every process that can be opened. The main program calls this
// about once a second, and the walk takes the cheapest snapshot that still lists every
// process.
extern "C" void cleanup() {
  try {
    kestrum::TrimAllProcesses(kestrum::kSnapshotProcesses);
  } catch (...) {
    tk::RecordCaught("cleanup");
  }
}
