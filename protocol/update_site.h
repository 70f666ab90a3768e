#pragma once
// The update site, shared by the program's update check and the updater.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

// The update server's address (scheme, host, optional port, trailing slash). Defined in
// update_server.cpp alone, so that a test build can link its local server in its place.
std::string UpdateServerAddress();
// The product's folder on an update server given as scheme, host and optional port: the
// server, a slash, then "Software/Repliqo/sd/".
std::string UpdateFolderUrl(const std::string& serverAddress);
// The product's folder on the update server.
std::string UpdateFolderUrl();

// At most this many public keys are built in; a file signed by any of them is trusted, so the
// maker can move to a new key while the old one is still trusted (README: "Rotating the
// signing key").
constexpr size_t kMaxUpdateKeys = 4;
// The public keys that sign the update files (X||Y, 128 hex digits each), from the build
// setting REPLIQO_UPDATE_PUBLIC_KEY; none in a build without one, which then offers no
// update. Defined in update_server.cpp beside the server's address, for the same reason.
std::vector<std::string> UpdatePublicKeys();
// The keys of the setting's text: separated by ",", ";" or blanks; at most kMaxUpdateKeys.
std::vector<std::string> KeysOfSetting(const std::string& setting);

// How long a package download may take at most: a fixed allowance plus the time the package
// takes at the slowest rate still counted as a working line. Defined in update_server.cpp, so
// that test builds can shorten it.
struct DownloadBound {
  DWORD baseMs;
  DWORD minBytesPerSecond;
};
DownloadBound UpdateDownloadBound();
// How long the update check and the updater wait for the update files (the manifest, the
// notes and their signatures), at most, whatever the server does. Defined in
// update_server.cpp, so that test builds can shorten it.
DWORD UpdateFetchBoundMs();
// The deadline of a download of `size` bytes under the bound, in milliseconds (capped so
// that it fits a 32-bit field).
DWORD DownloadDeadlineMs(const DownloadBound& bound, uint64_t size);

}  // namespace tk
