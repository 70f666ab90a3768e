// The transfer bound of the engine that the tests load: a transfer silent for
// TEST_TRANSFER_TIMEOUT_MS (tests/engine/CMakeLists.txt) is given up, so that the tests of a
// server that stops sending wait that long rather than the shipped half minute.
#include "engine/transfer_bounds.h"

namespace xl {

DWORD TransferTimeoutMs() { return TEST_TRANSFER_TIMEOUT_MS; }

}  // namespace xl
