#pragma once
// Reading the version manifest (date.txt): a run of "/key=value" fields searched by marker.
#include <string>

namespace updater {

// The value after the first `marker` (both found character by character in code page 936) up to the first `terminator` after it. Empty when the
// marker does not occur, when the terminator does not follow it, or when it follows directly.
std::string ManifestValue(const std::string& text, const std::string& marker, const std::string& terminator);

// Every value the updater reads, with the markers and terminators of the manifest.
struct Manifest {
  std::string oldVersion;  // "/oldversion=" ... "/"
  std::string newVersion;  // "/newversion=" ... "/"
  std::string popup;       // "/Popup=" ... "/"; only "yes" opens the page
  std::string url;         // "/Url=" ... "/"
  std::string notice;      // "/Notice=" ... "/"; empty means no notice
  std::string packageUrl;  // "/Upurl=" ... "///"
  std::string sha256;      // "/Sha256=" ... "/"; the package's digest, required
  std::string size;        // "/Size=" ... "/"; the package's bytes, required
  std::string unpacked;    // "/Unpacked=" ... "/"; its entries' bytes together, required
  std::string notes;       // "/Notes=" ... "/"; the digest of update.txt
  std::string expires;     // "/Expires=" ... "/"; "YYYY-MM-DD HH:MM" UTC, required
};
// The fetched bytes are taken as text up to the first zero byte.
Manifest ReadManifest(const std::string& fetchedBytes);

// The part of the package address after its last "/" (the whole address when it has none).
std::string PackageNameOf(const std::string& packageUrl);

}  // namespace updater
