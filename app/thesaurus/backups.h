#pragma once
// Copies of the thesaurus taken before the changes that replace or remove much of it: the raw
// editor's save, deleting an entry, clearing the replies. They lie in the folder "backup"
// beside the thesaurus (data\backup\Thesaurus-<date>-<time>-<ms>.db); the newest 20 are kept.
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr size_t kBackupsKept = 20;

// The backup folder of the thesaurus file.
std::wstring BackupFolder(const std::wstring& thesaurusPath);
// Whether a file name is one that BackUpThesaurus gives (Thesaurus-<date>-<time>-<ms>.db).
bool IsBackupName(const std::wstring& name);
// The backups of the thesaurus, oldest first: files of the backup names that can be read.
// A user's own files in the folder ("Thesaurus-old.db") are none of them.
std::vector<std::wstring> ListBackups(const std::wstring& thesaurusPath);
// Whether a backup removes the oldest backups beyond kBackupsKept itself, or leaves that to
// its caller (which calls PruneBackups once what the user waits for is done: the removal
// lists the folder, opens every backup and deletes a whole copy).
enum class Pruning { Now, ByCaller };
// Copies the thesaurus to a new backup (written whole under a temporary name, flushed, then
// renamed) and, with Pruning::Now, removes the oldest backups beyond kBackupsKept. True when
// the copy was made, or when there is no thesaurus file to copy.
// On failure `error` (when given) holds the system's error code (ERROR_DISK_FULL, ...).
// `copied` (when given) receives the bytes copied, so that a change that follows the backup
// compares them with what it last read instead of reading the file once more; it stays empty
// when there was no file.
bool BackUpThesaurus(const std::wstring& thesaurusPath, unsigned long* error = nullptr,
                     std::optional<std::string>* copied = nullptr, Pruning pruning = Pruning::Now);
// Removes the oldest backups of the thesaurus beyond kBackupsKept; only backups that can be
// read count, and a file of another name is never removed.
void PruneBackups(const std::wstring& thesaurusPath);
// What a process that ended mid-way leaves: the temporary file of an entry save, backups
// being written, and the raw editor's working copy (none is in use at start-up). Other
// files, a user's among them, are left alone.
void RemoveLeftovers(const std::wstring& thesaurusPath, const std::wstring& workingCopy);

}  // namespace app
