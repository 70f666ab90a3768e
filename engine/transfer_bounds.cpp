#include "engine/transfer_bounds.h"

namespace xl {

// Half a minute without a byte: a line that merely dips keeps its download, a server that
// stopped sending is given up (the updater tells the user so, naming the 30 seconds).
DWORD TransferTimeoutMs() { return 30000; }

}  // namespace xl
