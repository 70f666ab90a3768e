// The update site of the test builds of the program and of the updater: the local test
// server (TEST_UPDATE_SERVER, given by each build), the key pairs made for this build tree,
// or none (TEST_UPDATE_PUBLIC_KEY), and a download bound short enough for a test to wait out
// (TEST_DOWNLOAD_BASE_MS and TEST_DOWNLOAD_MIN_RATE).
#include "protocol/update_site.h"

namespace tk {

std::string UpdateServerAddress() { return TEST_UPDATE_SERVER; }

std::vector<std::string> UpdatePublicKeys() { return KeysOfSetting(TEST_UPDATE_PUBLIC_KEY); }

DownloadBound UpdateDownloadBound() { return {TEST_DOWNLOAD_BASE_MS, TEST_DOWNLOAD_MIN_RATE}; }

}  // namespace tk
