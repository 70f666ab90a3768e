#include "updater/flow/manifest.h"

#include "toolkit/base/text.h"

namespace updater {

std::string ManifestValue(const std::string& text, const std::string& marker, const std::string& terminator) {
  size_t p = tk::FindCharacterwise(text, marker, 0, tk::Stepping::LeadTakesNext);
  if (p == std::string::npos) return {};
  size_t start = p + marker.size();
  // The rest is searched on its own, from its first character.
  std::string rest = text.substr(start);
  size_t q = tk::FindCharacterwise(rest, terminator, 0, tk::Stepping::LeadTakesNext);
  if (q == std::string::npos) return {};
  return rest.substr(0, q);
}

Manifest ReadManifest(const std::string& fetchedBytes) {
  std::string text = fetchedBytes.substr(0, fetchedBytes.find('\0'));
  Manifest m;
  m.oldVersion = ManifestValue(text, "/oldversion=", "/");
  m.newVersion = ManifestValue(text, "/newversion=", "/");
  m.popup = ManifestValue(text, "/Popup=", "/");
  m.url = ManifestValue(text, "/Url=", "/");
  m.notice = ManifestValue(text, "/Notice=", "/");
  m.packageUrl = ManifestValue(text, "/Upurl=", "///");
  m.sha256 = ManifestValue(text, "/Sha256=", "/");
  m.size = ManifestValue(text, "/Size=", "/");
  m.unpacked = ManifestValue(text, "/Unpacked=", "/");
  m.notes = ManifestValue(text, "/Notes=", "/");
  m.expires = ManifestValue(text, "/Expires=", "/");
  return m;
}

std::string PackageNameOf(const std::string& packageUrl) {
  size_t slash = packageUrl.rfind('/');
  return slash == std::string::npos ? packageUrl : packageUrl.substr(slash + 1);
}

}  // namespace updater
