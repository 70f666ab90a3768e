#include "toolkit/update_location.h"
#include "updater/flow/server_address.h"

namespace updater {

std::string UpdateBaseUrl() { return tk::UpdateFolderUrl(UpdateServerAddress()); }

}  // namespace updater
