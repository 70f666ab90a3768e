// The main program's update server in the test build: the local test server.
#include "app/shell/update_address.h"

namespace app {

std::string UpdateServerAddress() { return TEST_UPDATE_SERVER; }

}  // namespace app
