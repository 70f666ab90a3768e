#include "protocol/update_site.h"

namespace tk {

std::string UpdateFolderUrl(const std::string& serverAddress) {
  std::string url = serverAddress;
  if (!url.empty() && url.back() != '/') url += '/';
  return url + "Software/Repliqo/sd/";
}

std::string UpdateFolderUrl() { return UpdateFolderUrl(UpdateServerAddress()); }

}  // namespace tk
