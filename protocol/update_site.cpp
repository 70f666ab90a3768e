#include "protocol/update_site.h"

namespace tk {

std::string UpdateFolderUrl(const std::string& serverAddress) {
  std::string url = serverAddress;
  if (!url.empty() && url.back() != '/') url += '/';
  return url + "Software/Repliqo/sd/";
}

std::string UpdateFolderUrl() { return UpdateFolderUrl(UpdateServerAddress()); }

std::vector<std::string> KeysOfSetting(const std::string& setting) {
  std::vector<std::string> keys;
  std::string key;
  for (size_t i = 0; i <= setting.size(); ++i) {
    char c = i < setting.size() ? setting[i] : ',';
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
      if (!key.empty() && keys.size() < kMaxUpdateKeys) keys.push_back(key);
      key.clear();
    } else {
      key += c;
    }
  }
  return keys;
}

DWORD DownloadDeadlineMs(const DownloadBound& bound, uint64_t size) {
  uint64_t rate = bound.minBytesPerSecond ? bound.minBytesPerSecond : 1;
  uint64_t ms = bound.baseMs + size / rate * 1000 + (size % rate) * 1000 / rate;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(ms);
}

}  // namespace tk
