#include "updater/flow/server_address.h"

#include "build_settings.h"

namespace updater {

std::string UpdateServerAddress() { return REPLIQO_UPDATE_SERVER; }

}  // namespace updater
