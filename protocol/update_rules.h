#pragma once
// The rules both the program's update check and the updater apply to a signed manifest, and
// what a signature covers. One definition, so the program never offers what the updater
// would refuse.
#include <windows.h>

#include <string>

namespace tk {

// What a signature of an update file covers: this context, the file's name and the bytes
// ("Repliqo update v1\0date.txt\0" followed by the bytes), so that a signed file never passes
// under another name, nor as a file of another product.
inline constexpr char kSignatureContext[] = "Repliqo update v1";
std::string SignedFileLabel(const std::string& fileName);

// The manifest's expiry, "YYYY-MM-DD HH:MM" in UTC, as a FILETIME count; false when malformed.
bool ParseUtcTime(const std::string& text, ULONGLONG* fileTime);
// The system clock as a FILETIME count.
ULONGLONG UtcNow();

enum class ManifestVerdict {
  Offer,          // newer than the program and than anything seen, not expired
  BadVersion,     // "/newversion=" is no dotted version
  NoExpiry,       // "/Expires=" missing or malformed
  Expired,        // "/Expires=" has passed
  OlderThanSeen,  // announces less than a manifest seen before
  NotNewer,       // not newer than the program's own version (or that cannot be read)
};

// The verdict on a signed manifest announcing `newVersion`, expiring at `expires`, for a
// program of `ownVersion` that has seen `highestSeen` announced (empty: nothing yet), at
// `now`. Checked in the order of the enumeration.
ManifestVerdict JudgeManifest(const std::string& newVersion, const std::string& expires, const std::string& ownVersion,
                              const std::string& highestSeen, ULONGLONG now);
// True when the verdict comes from a manifest that may be remembered as seen: signed, its
// version readable and not expired.
bool IsRememberable(ManifestVerdict verdict);
// The higher of two versions (a version that cannot be read loses).
std::string HigherVersion(const std::string& a, const std::string& b);

// The key in config.ini (section "系统配置") that holds the highest "/newversion=" seen.
inline constexpr char kHighestSeenKey[] = "HighestAnnouncedVersion";
// The key in config.ini (section "系统配置") that holds a release the updater installed and
// took back because it did not start: not offered again (a newer one is).
inline constexpr char kFailedReleaseKey[] = "FailedUpdate";
// The update log beside config.ini: one line per event worth telling later (an expired or a
// replayed manifest, the user files an update kept, a release that did not start).
inline constexpr char kUpdateLogName[] = "update.log";
// Appends "YYYY-MM-DD HH:MM:SS <text>" (local time) and a line end to the log in `folder`.
void AppendUpdateLog(const std::wstring& folder, const std::string& text);

// The user's own files in the program folder (config.ini, bin\config.ini and everything in
// data\): an update installs a package entry of such a name only where no file is there yet.
// `relative` is "\\" separated, compared as the file system compares names.
bool IsUserFileEntry(const std::wstring& relative);

}  // namespace tk
