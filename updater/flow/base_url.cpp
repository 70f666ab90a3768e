#include "updater/flow/server_address.h"

namespace updater {

std::string UpdateBaseUrl() {
  std::string server = UpdateServerAddress();
  if (!server.empty() && server.back() != '/') server += '/';
  return server + "Software/Repliqo/sd/";
}

}  // namespace updater
