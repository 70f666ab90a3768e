// The fetch's step bound of this test program: TEST_FETCH_STEP_TIMEOUT_MS
// (tests/toolkit/net/CMakeLists.txt), given to the linker as an object, so that it wins over
// the toolkit's member of the same name and the tests of dead servers wait that long rather
// than the shipped five seconds (updater_logic_test checks those).
#include "toolkit/net/http.h"

namespace tk {

DWORD FetchStepTimeoutMs() { return TEST_FETCH_STEP_TIMEOUT_MS; }

}  // namespace tk
