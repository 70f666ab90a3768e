#pragma once
// The update site, shared by the program's update check and the updater.
#include <string>

namespace tk {

// The update server's address (scheme, host, optional port, trailing slash). Defined in
// update_server.cpp alone, so that a test build can link its local server in its place.
std::string UpdateServerAddress();
// The product's folder on an update server given as scheme, host and optional port: the
// server, a slash, then "Software/Repliqo/sd/".
std::string UpdateFolderUrl(const std::string& serverAddress);
// The product's folder on the update server.
std::string UpdateFolderUrl();
// The public key that signs the update files (X||Y, 128 hex digits), from the build setting
// REPLIQO_UPDATE_PUBLIC_KEY; empty in a build without one, which then offers no update.
// Defined in update_server.cpp beside the server's address, for the same reason.
std::string UpdatePublicKey();

}  // namespace tk
