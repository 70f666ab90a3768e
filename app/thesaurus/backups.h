#pragma once
// Copies of the thesaurus taken before the changes that replace or remove much of it: the raw
// editor's save, deleting an entry, clearing the replies. They lie in the folder "backup"
// beside the thesaurus (data\backup\Thesaurus-<date>-<time>-<ms>.db); the newest 20 are kept.
#include <string>
#include <vector>

namespace app {

inline constexpr size_t kBackupsKept = 20;

// The backup folder of the thesaurus file.
std::wstring BackupFolder(const std::wstring& thesaurusPath);
// The backups of the thesaurus, oldest first.
std::vector<std::wstring> ListBackups(const std::wstring& thesaurusPath);
// Copies the thesaurus to a new backup and removes the oldest beyond kBackupsKept. True when
// the copy was made, or when there is no thesaurus file to copy.
bool BackUpThesaurus(const std::wstring& thesaurusPath);

}  // namespace app
