#pragma once
// The staging folder of an installation and the path forms it works with.
#include <windows.h>

#include <string>
#include <unordered_set>

#include "protocol/install_journal.h"

namespace updater {

// Staging folders are named with tk::kStagingPrefixWide inside the target folder.
constexpr DWORD kNoFile = INVALID_FILE_ATTRIBUTES;

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
// The full form of a path, or empty.
std::wstring FullPath(const std::wstring& path);
// The path without its last "\\" part (empty when it has none).
std::wstring ParentOf(const std::wstring& path);
// Case-folded form of a path, as the file system compares names.
std::wstring FoldedKey(const std::wstring& path);
// The "\\?\" form of a full path, which lifts the length limit.
std::wstring Extended(const std::wstring& full);

// Removes the staging folders of earlier runs inside the target `prefix` (ending in "\\").
void RemoveStaleStaging(const std::wstring& prefix);

// A hidden folder in the target: "t" holds the entries in the package's own layout, "o*" the
// files they replace.
class StagingFolder {
public:
  explicit StagingFolder(const std::wstring& prefix);
  ~StagingFolder() { Remove(); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  void Remove();
  // Where the entry at `relative` inside the target is staged.
  std::wstring Staged(const std::wstring& relative) const { return Extended(tree_ + L"\\" + relative); }
  // Creates the staged folder `relative` (empty: the tree itself) with its parents.
  bool EnsureFolder(const std::wstring& relative);
  // A free place for a file that is replaced.
  std::wstring Aside();
  // A free place for a folder that is replaced whole.
  std::wstring FolderAside() { return Extended(path_ + L"\\f" + std::to_wstring(folderAsideCount_++)); }
  // The journal of the moves into the target, kept open while this object lives.
  tk::InstallJournal& Journal() { return journal_; }
  // The folder's path; it is no longer removed with this object, and its journal is closed
  // for whoever settles the folder next.
  std::wstring Release() {
    std::wstring path = path_;
    path_.clear();
    journal_.Close();
    return path;
  }

private:
  std::wstring path_, tree_;
  tk::InstallJournal journal_;
  std::unordered_set<std::wstring> folders_;
  size_t asideCount_ = 0;
  size_t folderAsideCount_ = 0;
};


}  // namespace updater
