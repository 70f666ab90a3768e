#pragma once
#include <string>

namespace tk {

// The product's folder on an update server given as scheme, host and optional port: the
// server, a slash, then "Software/Repliqo/sd/". Shared by the program and the updater.
std::string UpdateFolderUrl(const std::string& serverAddress);

}  // namespace tk
