#pragma once
// What the updater accepts from a signed manifest before anything is downloaded.
#include <cstdint>
#include <string>

#include "updater/flow/manifest.h"

namespace updater {

struct PackagePlan {
  std::string refusal;  // empty: download `url`; else the caption suffix that says why not
  std::string url;      // the package's absolute address
  std::string name;     // its file name in the program folder
  std::string sha256;   // the digest the package must have
  uint64_t size = 0;     // its exact size in bytes
  uint64_t unpacked = 0; // the most its entries may take together
};

// A byte count of the manifest: decimal digits only, at most 15 of them; false otherwise.
bool ParseByteCount(const std::string& text, uint64_t* value);

// The package the manifest names, checked in this order: "/newversion=" must be a dotted
// version newer than `runningVersion`; "/Sha256=" must be 64 hex digits; "/Size=" and
// "/Unpacked=" byte counts, the size not zero; "/Upurl=" must be
// relative (resolved against `folderUrl`) or absolute on exactly the origin of `folderUrl`,
// without user-info; its last segment must be a plain file name.
PackagePlan PlanPackage(const Manifest& manifest, const std::string& folderUrl, const std::string& runningVersion);

}  // namespace updater
