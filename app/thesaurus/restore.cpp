#include "app/thesaurus/restore.h"

#include <windows.h>

#include <cstdio>

#include "app/thesaurus/backups.h"
#include "app/thesaurus/store.h"
#include "toolkit/base/files.h"

namespace app {

std::string BackupTime(const std::wstring& fileName) {
  const size_t slash = fileName.find_last_of(L"\\/");
  const std::wstring wide = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
  if (!IsBackupName(wide)) return {};
  const std::string name(wide.begin(), wide.end());  // a backup's name is ASCII
  // Thesaurus-YYYYMMDD-HHMMSS-mmm.db
  const std::string d = name.substr(10, 8), t = name.substr(19, 6);
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + t.substr(0, 2) + ":" + t.substr(2, 2) +
         ":" + t.substr(4, 2);
}

std::vector<BackupInfo> DescribeBackups(const std::wstring& thesaurusPath) {
  std::vector<BackupInfo> infos;
  const std::vector<std::wstring> paths = ListBackups(thesaurusPath);
  for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
    BackupInfo info;
    info.path = *path;
    info.when = BackupTime(*path);
    std::string bytes;
    if (!tk::ReadExistingFile(*path, &bytes)) continue;
    info.size = bytes.size();
    info.entries = KeywordsOfBytes(bytes).size();
    infos.push_back(std::move(info));
  }
  return infos;
}

std::string SizeText(unsigned long long bytes) {
  char text[32];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%u 字节", static_cast<unsigned>(bytes));
  else if (bytes < 1024ull * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024));
  return text;
}

RestoreFailure RestoreBackup(const std::wstring& thesaurusPath, const std::wstring& backupPath) {
  std::string bytes;
  if (GetFileAttributesW(backupPath.c_str()) == INVALID_FILE_ATTRIBUTES ||
      !tk::ReadExistingFile(backupPath, &bytes))
    return RestoreFailure::BackupUnreadable;
  if (!BackUpThesaurus(thesaurusPath)) return RestoreFailure::CannotBackUp;
  return tk::SaveFileAtomically(thesaurusPath, bytes) ? RestoreFailure::None : RestoreFailure::CannotWrite;
}

RestoreFailure RestoreEntry(Thesaurus& thesaurus, const std::wstring& backupPath, const std::string& storedKeyword,
                            RowChange* change) {
  Thesaurus backup;
  backup.Load(backupPath);
  if (!backup.Has(storedKeyword)) return RestoreFailure::BackupUnreadable;
  if (!BackUpThesaurus(thesaurus.Path())) return RestoreFailure::CannotBackUp;
  // Every key of the entry in its order (方式, 优先级 and the like as well as 回答).
  std::vector<std::pair<std::string, std::string>> keys = backup.Keys(storedKeyword);
  if (keys.empty()) keys.emplace_back("回答", "");
  return thesaurus.SaveKeys(UnescapeKeyword(storedKeyword), keys, change) ? RestoreFailure::None
                                                                          : RestoreFailure::CannotWrite;
}

}  // namespace app
