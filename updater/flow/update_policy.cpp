#include "updater/flow/update_policy.h"

#include <vector>

#include "toolkit/net/crypto.h"
#include "toolkit/net/url.h"
#include "toolkit/base/version.h"
#include "updater/flow/safe_forms.h"
#include "updater/flow/update_messages.h"

namespace updater {

bool ParseByteCount(const std::string& text, uint64_t* value) {
  if (text.empty() || text.size() > 15) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = n;
  return true;
}

PackagePlan PlanPackage(const Manifest& manifest, const std::string& folderUrl, const std::string& runningVersion) {
  PackagePlan plan;
  std::vector<unsigned long> offered, running;
  if (!tk::ParseVersion(manifest.newVersion, &offered)) {
    plan.refusal = kBadVersionRefusal;
    return plan;
  }
  // A program without a readable version of its own takes no update it cannot rank.
  if (!tk::ParseVersion(runningVersion, &running) || tk::CompareVersions(offered, running) <= 0) {
    plan.refusal = kNotNewerRefusal;
    return plan;
  }
  if (!tk::IsHexDigits(manifest.sha256, 64)) {
    plan.refusal = kNoDigestRefusal;
    return plan;
  }
  if (!ParseByteCount(manifest.size, &plan.size) || plan.size == 0 ||
      !ParseByteCount(manifest.unpacked, &plan.unpacked)) {
    plan.refusal = kNoSizeRefusal;
    return plan;
  }
  if (manifest.packageUrl.empty()) {
    plan.refusal = kBadNameRefusal;
    return plan;
  }
  std::string name = PackageNameOf(manifest.packageUrl);
  if (!IsPlainFileName(name)) {
    plan.refusal = kBadNameRefusal;
    return plan;
  }
  // "@" stands for user-info in an address, which could hide the real host from a reader.
  std::string url = tk::ResolveUrl(folderUrl, manifest.packageUrl);
  if (manifest.packageUrl.find('@') != std::string::npos || !tk::SameOrigin(url, folderUrl)) {
    plan.refusal = kForeignAddressRefusal;
    return plan;
  }
  plan.url = url;
  plan.name = name;
  plan.sha256 = manifest.sha256;
  return plan;
}

}  // namespace updater
