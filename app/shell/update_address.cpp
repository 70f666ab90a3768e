#include "app/shell/update_address.h"

#include "build_settings.h"

namespace app {

std::string UpdateServerAddress() { return REPLIQO_UPDATE_SERVER; }

}  // namespace app
