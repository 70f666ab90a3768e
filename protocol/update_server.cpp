#include "build_settings.h"
#include "protocol/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return REPLIQO_UPDATE_SERVER; }

std::vector<std::string> UpdatePublicKeys() { return KeysOfSetting(REPLIQO_UPDATE_PUBLIC_KEY); }

// Two minutes, then 4 KB/s: a 1 MB package may take six minutes, which a poor line still
// meets, while a server that drips its bytes is cut off instead of running for days.
DownloadBound UpdateDownloadBound() { return {120000, 4096}; }

// Long enough for a slow line to bring four small files, short enough that a dead server
// costs the start-up's check nothing the user waits for.
DWORD UpdateFetchBoundMs() { return 15000; }

}  // namespace tk
