#pragma once
#include <string>

namespace updater {

// The update server's address (scheme, host, optional port, trailing slash). Kept in a file of
// its own so that a test build can put its local server in its place.
std::string UpdateServerAddress();
// The folder of this product on the update server.
std::string UpdateBaseUrl();

}  // namespace updater
