#pragma once
// Reading the version manifest (date.txt): a run of "/key=value" fields searched by marker.
#include <string>

namespace updater {

// Position of the first occurrence of `pattern` in `text` at or after `from`, moving through
// the text character by character in code page 936 (a byte of 128 or more leads a two-byte
// character; no match starts on its second byte). npos when there is none.
size_t FindCharacterwise(const std::string& text, const std::string& pattern, size_t from = 0);

// The value after the first `marker` up to the first `terminator` after it. Empty when the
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
  std::string sha256;      // "/Sha256=" ... "/"; optional digest of the package
};
// The fetched bytes are taken as text up to the first zero byte.
Manifest ReadManifest(const std::string& fetchedBytes);

// The part of the package address after its last "/" (the whole address when it has none).
std::string PackageNameOf(const std::string& packageUrl);

}  // namespace updater
