#include "updater/flow/install_log.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "toolkit/base/text.h"

namespace updater {
namespace {

void (*moveHook)(size_t) = nullptr;
size_t movesMade = 0;

// Moves an open file to `to` (a full path) unless a file of that name exists.
bool RenameOpenFile(HANDLE file, const std::wstring& to) {
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Puts a staged file at `destination`, where nothing of that name is: through its open handle
// when there is one, else by name.
bool Place(PlannedEntry& e, const std::wstring& staged, const std::wstring& destination) {
  if (e.open) {
    bool renamed = RenameOpenFile(e.open.get(), destination);
    e.open.reset();
    if (renamed) return true;
  }
  return MoveFileW(staged.c_str(), destination.c_str()) != 0;
}

// Creates the target's folder `relative` and its missing parents; `known` holds the folders
// seen to exist.
bool EnsureTargetFolder(const std::wstring& prefix, const std::wstring& relative,
                        std::unordered_set<std::wstring>& known, InstallLog& log) {
  if (relative.empty() || known.count(FoldedKey(relative))) return true;
  if (!EnsureTargetFolder(prefix, ParentOf(relative), known, log)) return false;
  std::wstring path = prefix + relative;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == kNoFile) {
    if (!log.Intend(InstallLog::Kind::CreatedFolder, path, {}) || !CreateDirectoryW(path.c_str(), nullptr)) return false;
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  known.insert(FoldedKey(relative));
  return true;
}

}  // namespace

void SetMoveHook(void (*hook)(size_t moves)) {
  moveHook = hook;
  movesMade = 0;
}

void InstallLog::Moved() {
  ++movesMade;
  if (moveHook) moveHook(movesMade);
}

MoveLayout LayOutMoves(const std::vector<PlannedEntry>& plan, const std::wstring& prefix) {
  std::unordered_map<std::wstring, DWORD> seen;  // target attributes by folded relative path
  auto attributesOf = [&](const std::wstring& relative) {
    auto it = seen.find(FoldedKey(relative));
    if (it != seen.end()) return it->second;
    DWORD attributes = GetFileAttributesW((prefix + relative).c_str());
    seen.emplace(FoldedKey(relative), attributes);
    return attributes;
  };
  std::unordered_map<std::wstring, size_t> planned;  // plan index by folded relative path
  for (size_t i = 0; i < plan.size(); ++i) planned.emplace(FoldedKey(plan[i].relative), i);
  // An existing folder is replaced whole when the package holds everything in it: nothing of
  // the user's would be lost, and two renames do the work of one per file.
  std::unordered_map<std::wstring, bool> coveredFolders;
  auto covered = [&](const std::wstring& level) {
    std::wstring key = FoldedKey(level);
    auto it = coveredFolders.find(key);
    if (it != coveredFolders.end()) return it->second;
    bool whole = true;
    std::vector<std::wstring> pending{level};
    while (whole && !pending.empty()) {
      std::wstring folder = pending.back();
      pending.pop_back();
      WIN32_FIND_DATAW found;
      tk::FindHandle find(FindFirstFileW(Extended(prefix + folder + L"\\*").c_str(), &found));
      if (!find) break;
      do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring child = folder + L"\\" + name;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        auto entry = planned.find(FoldedKey(child));
        if (entry == planned.end() || plan[entry->second].folder != isFolder) {
          whole = false;
          break;
        }
        if (isFolder) pending.push_back(child);
      } while (FindNextFileW(find.get(), &found));
    }
    coveredFolders.emplace(key, whole);
    return whole;
  };
  // The outermost folder of each entry that goes whole: one the target lacks (moved there)
  // or one the package covers (swapped).
  MoveLayout layout;
  std::vector<std::wstring>& roots = layout.roots;
  std::vector<bool>& swapped = layout.swapped;
  roots.resize(plan.size());
  swapped.assign(plan.size(), false);
  for (size_t i = 0; i < plan.size(); ++i) {
    const std::wstring& r = plan[i].relative;
    for (size_t pos = 0;;) {
      size_t next = r.find(L'\\', pos);
      if (next == std::wstring::npos && !plan[i].folder) break;  // the file itself goes alone
      std::wstring level = r.substr(0, next);
      DWORD attributes = attributesOf(level);
      bool missing = attributes == kNoFile;
      if (missing || ((attributes & FILE_ATTRIBUTE_DIRECTORY) && covered(level))) {
        roots[i] = level;
        swapped[i] = !missing;
        break;
      }
      if (next == std::wstring::npos) break;
      pos = next + 1;
    }
  }
  return layout;
}

bool MoveIntoPlace(std::vector<PlannedEntry>& plan, const MoveLayout& layout, const std::wstring& prefix,
                   StagingFolder& staging, std::string* why, bool* replaced) {
  const std::vector<std::wstring>& roots = layout.roots;
  const std::vector<bool>& swapped = layout.swapped;
  // A folder holding open files cannot be moved.
  for (size_t i = 0; i < plan.size(); ++i)
    if (!layout.Alone(i)) plan[i].open.reset();

  InstallLog log(staging.Journal());
  if (!staging.Journal().ok()) {
    *why = "无法写入安装记录";
    return false;
  }
  std::unordered_set<std::wstring> known;
  std::unordered_map<std::wstring, bool> movedWhole;
  for (size_t i = 0; i < plan.size(); ++i) {
    PlannedEntry& e = plan[i];
    auto shown = [&] { return tk::To936(e.relative); };
    if (!roots[i].empty()) {
      std::wstring key = FoldedKey(roots[i]);
      auto it = movedWhole.find(key);
      if (it == movedWhole.end()) {
        std::wstring from = staging.Staged(roots[i]), to = Extended(prefix + roots[i]);
        bool moved = true;
        if (swapped[i]) {
          // A folder with a file in use cannot be renamed: its files then go one by one.
          std::wstring aside = staging.FolderAside();
          moved = log.Intend(InstallLog::Kind::MovedFolderAside, to, aside) && MoveFileW(to.c_str(), aside.c_str()) != 0;
          if (moved) log.Moved();
        }
        if (moved) {
          moved = log.Intend(InstallLog::Kind::Placed, to, from) && MoveFileW(from.c_str(), to.c_str()) != 0;
          if (moved) {
            log.Moved();
          } else if (swapped[i]) {
            log.Undo();
            *why = "无法替换“" + tk::To936(roots[i]) + "”";
            return false;
          }
        }
        it = movedWhole.emplace(key, moved).first;
      }
      if (it->second) continue;
    }
    if (!EnsureTargetFolder(prefix, e.folder ? e.relative : ParentOf(e.relative), known, log)) {
      log.Undo();
      *why = "无法创建文件夹（" + shown() + "）";
      return false;
    }
    if (e.folder) continue;
    std::wstring staged = staging.Staged(e.relative), destination = prefix + e.relative;
    DWORD attributes = GetFileAttributesW(destination.c_str());
    if (attributes != kNoFile) {
      // Renaming works for read-only files and for programs that are running.
      std::wstring aside = staging.Aside();
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !log.Intend(InstallLog::Kind::MovedAside, destination, aside) ||
          !MoveFileW(destination.c_str(), aside.c_str())) {
        log.Undo();
        *why = "无法替换“" + shown() + "”";
        return false;
      }
      log.Moved();
    }
    if (!log.Intend(InstallLog::Kind::Placed, destination, staged) || !Place(e, staged, destination)) {
      log.Undo();
      *why = "无法写入“" + shown() + "”";
      return false;
    }
    log.Moved();
  }
  // Every file is in place: from here a process end keeps the new release.
  staging.Journal().Commit();
  *replaced = log.ReplacedAny();
  return true;
}

}  // namespace updater
