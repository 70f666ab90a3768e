#pragma once
// What the updater accepts from a signed manifest before anything is downloaded.
#include <string>

#include "updater/flow/manifest.h"

namespace updater {

struct PackagePlan {
  std::string refusal;  // empty: download `url`; else the caption suffix that says why not
  std::string url;      // the package's absolute address
  std::string name;     // its file name in the program folder
  std::string sha256;   // the digest the package must have
};

// The package the manifest names, checked in this order: "/newversion=" must be a dotted
// version newer than `runningVersion`; "/Sha256=" must be 64 hex digits; "/Upurl=" must be
// relative (resolved against `folderUrl`) or absolute on exactly the origin of `folderUrl`,
// without user-info; its last segment must be a plain file name.
PackagePlan PlanPackage(const Manifest& manifest, const std::string& folderUrl, const std::string& runningVersion);

}  // namespace updater
