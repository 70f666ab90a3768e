#include "build_settings.h"
#include "protocol/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return REPLIQO_UPDATE_SERVER; }

std::string UpdatePublicKey() { return REPLIQO_UPDATE_PUBLIC_KEY; }

}  // namespace tk
