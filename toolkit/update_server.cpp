#include "build_settings.h"
#include "toolkit/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return REPLIQO_UPDATE_SERVER; }

}  // namespace tk
