#pragma once
// Installing the update package: a ZIP archive unpacked over the program folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/flow/entry_names.h"  // IsSafeEntryName
#include "updater/flow/staging.h"

namespace updater {

struct ExtractResult {
  bool ok = false;
  std::string error;                 // why nothing was installed (e.g. "更新包已损坏（a.txt）"), for the caption
  int entries = 0;                   // entries in the archive
  int installed = 0;                 // files and folders put in place
  std::vector<std::string> skipped;  // entry names refused as unsafe (code page 936)
  std::vector<std::string> kept;     // user files the package holds but the target already had
  // The staging folder of a successful extraction: it holds the replaced files and keeps the
  // installation's journal open until RemoveLeftover or TakeBack.
  std::shared_ptr<StagingFolder> staging;
};

// Unpacks every entry of `archivePath` into `targetDir` (with or without a trailing
// backslash): folders are created, existing and read-only files replaced, unsafe names
// skipped. All entries are first read into a staging folder inside the target, each checked
// against its CRC; only when every entry was read whole are they moved into place, and a
// failure while moving puts the previous files back. A few workers stage the files side by
// side. `progress` gets the rising percentage of entries done while they stage (on the
// calling thread, at most 99) and then 100 once everything is in place; a failed extraction
// never reports 100.
//
// Existing folders whose every file the package replaces are swapped whole. The replaced
// files stay in the result's staging folder, for RemoveLeftover once the new release has
// proved itself or for TakeBack when it has not; what is left there when the process ends,
// the program's next start settles (the installation has committed by then).
//
// The user's own files (tk::IsUserFileEntry: config.ini, bin\config.ini, data\...) are
// installed only where the target has none; those it had are named in `kept`. With
// `maxUnpacked` (not 0) a package whose entries together take more bytes is refused before
// anything is written.
ExtractResult ExtractPackage(const std::wstring& archivePath, const std::wstring& targetDir,
                             const std::function<void(int)>& progress = {}, uint64_t maxUnpacked = 0);

// Deletes the replaced files of a successful extraction (as far as none is in use).
void RemoveLeftover(ExtractResult& result);
// Leaves the replaced files of a successful extraction to the program's next start, which
// settles the staging folder as committed (it keeps the new release) and removes it: the
// updater lets go of the journal, and a program waiting for it (the new release, started to
// prove itself) removes the folder on a worker of its own. Only once the new release is up.
void HandOver(ExtractResult& result);
// Puts the replaced files of a successful extraction back and takes the new ones away, as
// the journal recorded them; the user's files are never among them.
void TakeBack(ExtractResult& result);

}  // namespace updater
