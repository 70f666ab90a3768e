#include "toolkit/update_key.h"

#include "build_settings.h"

namespace tk {

std::string UpdatePublicKey() { return REPLIQO_UPDATE_PUBLIC_KEY; }

}  // namespace tk
