// The update site of the test builds of the program and of the updater: the local test
// server (TEST_UPDATE_SERVER, given by each build) and the key pair made for this build tree,
// or none (TEST_UPDATE_PUBLIC_KEY).
#include "protocol/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return TEST_UPDATE_SERVER; }

std::string UpdatePublicKey() { return TEST_UPDATE_PUBLIC_KEY; }

}  // namespace tk
