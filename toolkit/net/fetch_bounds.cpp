#include "toolkit/net/http.h"

namespace tk {

// Five seconds to connect and five for each read: a dead server costs a fetch about that
// long, while a working one on a poor line still answers well within it.
DWORD FetchStepTimeoutMs() { return 5000; }

}  // namespace tk
