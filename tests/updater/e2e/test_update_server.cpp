// The update site of the test builds of the program and of the updater: the local test
// server (TEST_UPDATE_SERVER, given by each build) and under it the test run's own folder,
// the key pairs made for this build tree, or none (TEST_UPDATE_PUBLIC_KEY), and bounds short
// enough for a test to wait out: the download's (TEST_DOWNLOAD_BASE_MS and
// TEST_DOWNLOAD_MIN_RATE) and the update files' fetch (TEST_UPDATE_FETCH_BOUND_MS).
#include "protocol/update_site.h"

namespace tk {

// The run's folder comes from CTest (REPLIQO_TEST_SITE, "sites/TEST/"), so that the runs of
// every system and shard publish their manifests side by side. Only these test builds read
// it: the shipped address is a build setting that nothing at run time changes.
std::string UpdateServerAddress() {
  std::string address = TEST_UPDATE_SERVER;
  wchar_t site[256];
  DWORD length = GetEnvironmentVariableW(L"REPLIQO_TEST_SITE", site, 256);
  if (length >= 256) return address;
  std::string ascii;
  for (DWORD i = 0; i < length; ++i) {
    if (site[i] >= 0x80) return address;
    ascii += static_cast<char>(site[i]);
  }
  return address + ascii;
}

std::vector<std::string> UpdatePublicKeys() { return KeysOfSetting(TEST_UPDATE_PUBLIC_KEY); }

DownloadBound UpdateDownloadBound() { return {TEST_DOWNLOAD_BASE_MS, TEST_DOWNLOAD_MIN_RATE}; }

DWORD UpdateFetchBoundMs() { return TEST_UPDATE_FETCH_BOUND_MS; }

}  // namespace tk
