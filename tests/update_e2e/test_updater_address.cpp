// The updater's update server in the test build: the local test server.
#include "updater/flow/server_address.h"

namespace updater {

std::string UpdateServerAddress() { return TEST_UPDATE_SERVER; }

}  // namespace updater
