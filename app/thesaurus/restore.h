#pragma once
// Getting a backup back (backups.h makes them): the backups described for the user, a whole
// backup put back in the thesaurus's place, or one entry of it restored into the thesaurus.
// Either way the thesaurus as it stands is backed up first.
#include <string>
#include <vector>

#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/durable_file.h"

namespace app {

struct BackupInfo {
  std::wstring path;
  std::string when;          // "2026-12-31 14:20:05", from the backup's name
  size_t entries = 0;        // its keyword rows
  unsigned long long size = 0;
};

// "2026-12-31 14:20:05" of a backup name ("Thesaurus-20261231-142005-123.db"); empty for a
// name that is not a backup's.
std::string BackupTime(const std::wstring& fileName);
// The thesaurus's backups, newest first.
std::vector<BackupInfo> DescribeBackups(const std::wstring& thesaurusPath);
// "12.3 KB", "4.5 MB", "800 字节".
std::string SizeText(unsigned long long bytes);

enum class RestoreFailure { None, BackupUnreadable, CannotBackUp, CannotWrite };

// Puts the backup's bytes in the thesaurus's place in one step, after backing the thesaurus up
// (the backup is read before that, so the rotation of backups cannot take it first). On any
// failure the thesaurus is as it was.
RestoreFailure RestoreBackup(const std::wstring& thesaurusPath, const std::wstring& backupPath);

// The entry of the backup (every key of it, in its order) written into the thesaurus, after
// backing the thesaurus up; keys the thesaurus's entry has besides them stay. `change` tells
// how the keyword rows changed.
RestoreFailure RestoreEntry(Thesaurus& thesaurus, const std::wstring& backupPath, const std::string& storedKeyword,
                            RowChange* change);

}  // namespace app
