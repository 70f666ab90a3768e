#include "updater/flow/extract.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "toolkit/handle.h"
#include "unzip.h"
#include "updater/flow/buffered_zip_io.h"
#include "updater/flow/update_messages.h"

namespace updater {
namespace {

const wchar_t kStagingPrefix[] = L".update-staging-";
const DWORD kChunk = 1 << 18;
const size_t kFilesPerFolder = 64;
// Staged files kept open for a rename through their handle, which costs less than by name.
const size_t kMaxOpenStaged = 4096;
const DWORD kNoFile = INVALID_FILE_ATTRIBUTES;
// Room kept free beyond the package's entries.
const uint64_t kInstallSpaceMargin = 1 << 20;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool ToWide(const char* data, int size, UINT codePage, DWORD flags, std::wstring* out) {
  out->clear();
  if (size == 0) return true;
  int n = MultiByteToWideChar(codePage, flags, data, size, nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, flags, data, size, &(*out)[0], n) == n;
}

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

bool EqualNoCase(const wchar_t* a, const wchar_t* b, size_t size) {
  return CompareStringOrdinal(a, static_cast<int>(size), b, static_cast<int>(size), TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.data(), prefix.data(), prefix.size());
}

std::vector<std::wstring> Components(const std::wstring& name) {
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : name) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Reserved device names stay devices whatever extension follows them.
bool IsDeviceName(const std::wstring& component) {
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
         base[3] >= L'1' && base[3] <= L'9';
}

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return full;
}

std::wstring ParentOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Case-folded form of a path, as the file system compares names.
std::wstring FoldedKey(const std::wstring& path) {
  std::wstring key = path;
  if (!key.empty())
    LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()), &key[0],
                 static_cast<int>(key.size()));
  return key;
}

// Staging paths are longer than the installed ones: the "\\?\" form lifts the length limit.
std::wstring Extended(const std::wstring& full) {
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Removes a folder with its files and subfolders, as far as they can go.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// Staging folders of earlier runs keep replaced files that were still in use then.
void RemoveStaleStaging(const std::wstring& prefix) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((prefix + kStagingPrefix + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(Extended(prefix + found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// A hidden folder in the target: "t" holds the entries in the package's own layout, "o*" the
// files they replace.
class StagingFolder {
public:
  explicit StagingFolder(const std::wstring& prefix) {
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::wstring candidate = prefix + kStagingPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount() + attempt);
      if (CreateDirectoryW(Extended(candidate).c_str(), nullptr)) path_ = candidate;
    }
    if (path_.empty()) return;
    SetFileAttributesW(Extended(path_).c_str(), FILE_ATTRIBUTE_HIDDEN);
    tree_ = path_ + L"\\t";
    if (!CreateDirectoryW(Extended(tree_).c_str(), nullptr)) Remove();
  }
  ~StagingFolder() { Remove(); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder's path; it is no longer removed with this object.
  std::wstring Release() {
    std::wstring path = path_;
    path_.clear();
    return path;
  }
  void Remove() {
    if (!path_.empty()) RemoveTree(Extended(path_));
    path_.clear();
  }
  // Where the entry at `relative` inside the target is staged.
  std::wstring Staged(const std::wstring& relative) const { return Extended(tree_ + L"\\" + relative); }
  // Creates the staged folder `relative` (empty: the tree itself) with its parents.
  bool EnsureFolder(const std::wstring& relative) {
    if (relative.empty()) return true;
    std::wstring key = FoldedKey(relative);
    if (folders_.count(key)) return true;
    if (!EnsureFolder(ParentOf(relative))) return false;
    std::wstring path = Staged(relative);
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
      DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes == kNoFile || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    }
    folders_.insert(key);
    return true;
  }
  // A free place for a folder that is replaced whole.
  std::wstring FolderAside() { return Extended(path_ + L"\\f" + std::to_wstring(folderAsideCount_++)); }
  // A free place for a file that is replaced.
  std::wstring Aside() {
    size_t number = asideCount_ / kFilesPerFolder;
    std::wstring folder = Extended(path_ + L"\\o" + std::to_wstring(number));
    if (asideCount_ % kFilesPerFolder == 0) CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + std::to_wstring(asideCount_++ % kFilesPerFolder);
  }

private:
  std::wstring path_, tree_;
  std::unordered_set<std::wstring> folders_;
  size_t asideCount_ = 0;
  size_t folderAsideCount_ = 0;
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

struct PlannedEntry {
  std::wstring relative;  // path inside the target, "\" separated
  bool folder = false;
  tk::FileHandle open;    // the staged file, kept open so that it can be renamed through it
};

std::string Damaged(const std::string& name) { return "更新包已损坏（" + name + "）"; }
std::string StagingFailed(const std::string& name) { return "无法写入临时文件（" + name + "）"; }

// Reads the current entry whole into `path`; false with the reason when it is damaged or
// cannot be written. With `kept` the file stays open there.
bool StageEntry(unzFile zip, const unz_file_info64& info, const std::wstring& path, const std::string& name,
                std::vector<char>& buffer, tk::FileHandle* kept, std::string* why) {
  if (info.flag & 1) {
    *why = "更新包中的“" + name + "”已加密";
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    *why = Damaged(name);
    return false;
  }
  tk::FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!out) {
    unzCloseCurrentFile(zip);
    *why = StagingFailed(name);
    return false;
  }
  uint64_t total = 0;
  for (;;) {
    int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      unzCloseCurrentFile(zip);
      *why = Damaged(name);
      return false;
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!WriteFile(out.get(), buffer.data(), static_cast<DWORD>(got), &written, nullptr) ||
        written != static_cast<DWORD>(got)) {
      unzCloseCurrentFile(zip);
      *why = StagingFailed(name);
      return false;
    }
    total += static_cast<uint64_t>(got);
  }
  // The CRC is compared only when the entry was read to its end.
  if (unzCloseCurrentFile(zip) != UNZ_OK || total != info.uncompressed_size) {
    *why = Damaged(name);
    return false;
  }
  FILETIME local, utc;
  if (DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local) &&
      LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(out.get(), nullptr, nullptr, &utc);
  if (kept) *kept = std::move(out);
  return true;
}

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

// Every change made in the target folder, so that a failure can take it back.
class InstallLog {
public:
  enum Kind { CreatedFolder, MovedAside, MovedAsideReadOnly, MovedFolderAside, Placed };
  void Add(Kind kind, const std::wstring& path, const std::wstring& other) { steps_.push_back({kind, path, other}); }
  void Undo() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      switch (it->kind) {
        case CreatedFolder: RemoveDirectoryW(it->path.c_str()); break;
        case MovedAside:
        case MovedAsideReadOnly:
        case MovedFolderAside: MoveFileW(it->other.c_str(), it->path.c_str()); break;
        case Placed: MoveFileW(it->path.c_str(), it->other.c_str()); break;
      }
    }
    steps_.clear();
  }
  // Whether any file or folder of the target was put aside.
  bool ReplacedAny() const {
    for (const Step& s : steps_)
      if (s.kind == MovedAside || s.kind == MovedAsideReadOnly || s.kind == MovedFolderAside) return true;
    return false;
  }

private:
  struct Step {
    Kind kind;
    std::wstring path, other;
  };
  std::vector<Step> steps_;
};

// Creates the target's folder `relative` and its missing parents; `known` holds the folders
// seen to exist.
bool EnsureTargetFolder(const std::wstring& prefix, const std::wstring& relative,
                        std::unordered_set<std::wstring>& known, InstallLog& log) {
  if (relative.empty() || known.count(FoldedKey(relative))) return true;
  if (!EnsureTargetFolder(prefix, ParentOf(relative), known, log)) return false;
  std::wstring path = prefix + relative;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == kNoFile) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) return false;
    log.Add(InstallLog::CreatedFolder, path, {});
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  known.insert(FoldedKey(relative));
  return true;
}

// A folder the target lacks is moved there whole with everything staged in it; files in
// folders the target has are moved one by one, and the files they replace put aside.
bool MoveIntoPlace(std::vector<PlannedEntry>& plan, const std::wstring& prefix, StagingFolder& staging,
                   std::string* why, bool* replaced) {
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
      HANDLE find = FindFirstFileW(Extended(prefix + folder + L"\\*").c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) break;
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
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
    coveredFolders.emplace(key, whole);
    return whole;
  };
  // The outermost folder of each entry that goes whole: one the target lacks (moved there)
  // or one the package covers (swapped).
  std::vector<std::wstring> roots(plan.size());
  std::vector<bool> swapped(plan.size(), false);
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
        plan[i].open.reset();  // a folder holding open files cannot be moved
        break;
      }
      if (next == std::wstring::npos) break;
      pos = next + 1;
    }
  }

  InstallLog log;
  std::unordered_set<std::wstring> known;
  std::unordered_map<std::wstring, bool> movedWhole;
  for (size_t i = 0; i < plan.size(); ++i) {
    PlannedEntry& e = plan[i];
    auto shown = [&] { return ToAnsi(e.relative); };
    if (!roots[i].empty()) {
      std::wstring key = FoldedKey(roots[i]);
      auto it = movedWhole.find(key);
      if (it == movedWhole.end()) {
        std::wstring from = staging.Staged(roots[i]), to = prefix + roots[i];
        bool moved = true;
        if (swapped[i]) {
          // A folder with a file in use cannot be renamed: its files then go one by one.
          std::wstring aside = staging.FolderAside();
          moved = MoveFileW(Extended(to).c_str(), aside.c_str()) != 0;
          if (moved) log.Add(InstallLog::MovedFolderAside, Extended(to), aside);
        }
        if (moved) {
          moved = MoveFileW(from.c_str(), Extended(to).c_str()) != 0;
          if (moved) {
            log.Add(InstallLog::Placed, Extended(to), from);
          } else if (swapped[i]) {
            log.Undo();
            *why = "无法替换“" + ToAnsi(roots[i]) + "”";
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
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !MoveFileW(destination.c_str(), aside.c_str())) {
        log.Undo();
        *why = "无法替换“" + shown() + "”";
        return false;
      }
      log.Add((attributes & FILE_ATTRIBUTE_READONLY) ? InstallLog::MovedAsideReadOnly : InstallLog::MovedAside,
              destination, aside);
    }
    if (!Place(e, staged, destination)) {
      log.Undo();
      *why = "无法写入“" + shown() + "”";
      return false;
    }
    log.Add(InstallLog::Placed, destination, staged);
  }
  *replaced = log.ReplacedAny();
  return true;
}

// True when the entries' sizes together, and a margin, fit into the free space of the
// target's volume (or when the free space cannot be told).
bool RoomForEntries(unzFile zip, const std::wstring& prefix) {
  uint64_t needed = kInstallSpaceMargin;
  for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    needed += info.uncompressed_size;
  }
  ULARGE_INTEGER available;
  return !GetDiskFreeSpaceExW(prefix.c_str(), &available, nullptr, nullptr) || available.QuadPart >= needed;
}

}  // namespace

bool IsSafeEntryName(const std::wstring& name) {
  if (name.empty() || IsSeparator(name[0]) || name.find(L':') != std::wstring::npos) return false;
  std::vector<std::wstring> parts = Components(name);
  if (parts.empty()) return false;
  for (const std::wstring& part : parts) {
    if (part == L".." || part.back() == L'.' || part.back() == L' ' || IsDeviceName(part)) return false;
  }
  return true;
}

ExtractResult ExtractPackage(const std::string& archivePath, const std::string& targetDir,
                             const std::function<void(int)>& progress) {
  ExtractResult result;
  auto report = [&](int percent) {
    if (progress) progress(percent);
  };

  std::wstring targetWide, archiveWide;
  if (!ToWide(targetDir.data(), static_cast<int>(targetDir.size()), CP_ACP, 0, &targetWide) ||
      !ToWide(archivePath.data(), static_cast<int>(archivePath.size()), CP_ACP, 0, &archiveWide) ||
      targetWide.empty()) {
    result.error = "目标文件夹不存在";
    return result;
  }
  std::wstring prefix = FullPath(targetWide);
  DWORD targetAttributes = prefix.empty() ? kNoFile : GetFileAttributesW(prefix.c_str());
  if (targetAttributes == kNoFile || !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.error = "目标文件夹不存在";
    return result;
  }
  if (prefix.back() != L'\\') prefix += L'\\';

  zlib_filefunc64_def io;
  FillBufferedReadIo(&io);
  std::unique_ptr<void, ZipCloser> zip(unzOpen2_64(archiveWide.c_str(), &io));
  unz_global_info64 global;
  if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
    result.error = "更新包无法打开或不是有效的ZIP文件";
    return result;
  }

  // Every entry is staged before the old files go: all of them must fit beside the old ones.
  if (!RoomForEntries(zip.get(), prefix)) {
    result.error = kNoSpace;
    return result;
  }

  RemoveStaleStaging(prefix);
  StagingFolder staging(prefix);
  if (!staging.ok()) {
    result.error = "无法创建临时文件夹";
    return result;
  }

  const uint64_t total = global.number_entry;
  std::vector<PlannedEntry> plan;
  std::unordered_map<std::wstring, size_t> planned;  // plan index by folded relative path
  std::vector<char> buffer(kChunk);
  std::vector<char> rawName(0x10000);  // names are at most 65535 bytes
  uint64_t done = 0;
  int step = unzGoToFirstFile(zip.get());
  while (step == UNZ_OK) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip.get(), &info, rawName.data(), static_cast<uLong>(rawName.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
      break;
    const bool utf8 = (info.flag & (1u << 11)) != 0;
    std::wstring name;
    bool readable = ToWide(rawName.data(), static_cast<int>(info.size_filename), utf8 ? CP_UTF8 : 936,
                           MB_ERR_INVALID_CHARS, &name);
    std::string shown = utf8 ? ToAnsi(name) : std::string(rawName.data(), info.size_filename);

    std::wstring relative;
    bool safe = readable && IsSafeEntryName(name);
    if (safe) {
      std::wstring joined;
      for (const std::wstring& part : Components(name)) joined += (joined.empty() ? L"" : L"\\") + part;
      std::wstring destination = FullPath(prefix + joined);
      safe = destination.size() > prefix.size() && StartsWithNoCase(destination, prefix) &&
             !StartsWithNoCase(destination.substr(prefix.size()), kStagingPrefix);
      if (safe) relative = destination.substr(prefix.size());
    }
    if (!safe) {
      result.skipped.push_back(shown);
    } else {
      const bool folder = IsSeparator(name.back());
      std::wstring key = FoldedKey(relative);
      auto known = planned.find(key);
      if (!staging.EnsureFolder(folder ? relative : ParentOf(relative))) {
        result.error = StagingFailed(shown);
        return result;
      }
      if (known == planned.end()) {
        known = planned.emplace(key, plan.size()).first;
        plan.emplace_back();
        plan.back().relative = relative;
        plan.back().folder = folder;
      }
      PlannedEntry& entry = plan[known->second];
      if (!folder) {
        // A later entry of the same name replaces the earlier one.
        entry.open.reset();
        tk::FileHandle* keep = known->second < kMaxOpenStaged ? &entry.open : nullptr;
        if (entry.folder ||
            !StageEntry(zip.get(), info, staging.Staged(relative), shown, buffer, keep, &result.error)) {
          if (result.error.empty()) result.error = StagingFailed(shown);
          return result;
        }
      }
    }
    ++done;
    report(static_cast<int>(std::min<uint64_t>(99, total ? done * 100 / total : 99)));
    step = unzGoToNextFile(zip.get());
  }
  result.entries = static_cast<int>(done);
  if (step != UNZ_END_OF_LIST_OF_FILE || done != total) {
    result.error = "更新包已损坏（文件目录不完整）";
    return result;
  }
  zip.reset();

  bool replaced = false;
  if (!MoveIntoPlace(plan, prefix, staging, &result.error, &replaced)) return result;
  result.ok = true;
  result.installed = static_cast<int>(plan.size());
  // Deleting what was replaced takes a while for many files and changes nothing the user
  // sees: it is left to RemoveLeftover. Before 100: the last progress event may end the process.
  if (replaced) result.leftover = staging.Release();
  else staging.Remove();
  report(100);
  return result;
}

void RemoveLeftover(ExtractResult& result) {
  if (!result.leftover.empty()) RemoveTree(Extended(result.leftover));
  result.leftover.clear();
}

}  // namespace updater
