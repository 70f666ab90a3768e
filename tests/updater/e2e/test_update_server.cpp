// The update server of the test builds of the program and of the updater: the local test
// server (TEST_UPDATE_SERVER, given by each build).
#include "toolkit/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return TEST_UPDATE_SERVER; }

}  // namespace tk
