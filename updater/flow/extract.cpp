#include "updater/flow/extract.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "toolkit/handle.h"
#include "unzip.h"
// After unzip.h, which brings the I/O definitions it needs.
#include "iowin32.h"

namespace updater {
namespace {

const wchar_t kStagingPrefix[] = L".update-staging-";
const DWORD kChunk = 1 << 18;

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

std::wstring ParentOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Removes the files of a flat folder and the folder itself, as far as they can go.
void RemoveFlatFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::wstring file = folder + L"\\" + found.cFileName;
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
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
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFlatFolder(prefix + found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

class StagingFolder {
public:
  explicit StagingFolder(const std::wstring& prefix) {
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::wstring candidate = prefix + kStagingPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount() + attempt);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
    }
    if (!path_.empty()) SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  ~StagingFolder() { Remove(); }
  void Remove() {
    if (!path_.empty()) RemoveFlatFolder(path_);
    path_.clear();
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring File(size_t index, const wchar_t* kind) const {
    return path_ + L"\\" + std::to_wstring(index) + kind;
  }

private:
  std::wstring path_;
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

struct PlannedEntry {
  std::wstring destination;  // full path inside the target folder
  std::string shownName;     // the entry's name for messages
  bool folder = false;
  std::wstring staged;       // the staged file's path
};

std::string Damaged(const std::string& name) { return "安装失败：更新包已损坏（" + name + "）"; }

// Reads the current entry whole into `path`; false with the reason when it is damaged or
// cannot be written.
bool StageEntry(unzFile zip, const unz_file_info64& info, const std::wstring& path, const std::string& name,
                std::vector<char>& buffer, std::string* why) {
  if (info.flag & 1) {
    *why = "安装失败：更新包中的“" + name + "”已加密";
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    *why = Damaged(name);
    return false;
  }
  tk::FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!out) {
    unzCloseCurrentFile(zip);
    *why = "安装失败：无法写入临时文件（" + name + "）";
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
      *why = "安装失败：无法写入临时文件（" + name + "）";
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
  return true;
}

// Every change made in the target folder, so that a failure can take it back.
class InstallLog {
public:
  enum Kind { CreatedFolder, MovedAside, Placed };
  void Add(Kind kind, const std::wstring& path, const std::wstring& other) { steps_.push_back({kind, path, other}); }
  void Undo() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      switch (it->kind) {
        case CreatedFolder: RemoveDirectoryW(it->path.c_str()); break;
        case MovedAside: MoveFileW(it->other.c_str(), it->path.c_str()); break;
        case Placed: MoveFileW(it->path.c_str(), it->other.c_str()); break;
      }
    }
    steps_.clear();
  }
  // The replaced files are no longer needed; those still in use stay in the staging folder.
  void DropReplaced() {
    for (const Step& s : steps_) {
      if (s.kind != MovedAside) continue;
      SetFileAttributesW(s.other.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(s.other.c_str());
    }
  }

private:
  struct Step {
    Kind kind;
    std::wstring path, other;
  };
  std::vector<Step> steps_;
};

// Creates `folder` and its missing parents below `prefix`.
bool EnsureFolder(const std::wstring& folder, const std::wstring& prefix, InstallLog& log) {
  size_t pos = prefix.size();
  for (;;) {
    size_t next = folder.find(L'\\', pos);
    std::wstring level = folder.substr(0, next);
    DWORD attributes = GetFileAttributesW(level.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(level.c_str(), nullptr)) return false;
      log.Add(InstallLog::CreatedFolder, level, {});
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return false;
    }
    if (next == std::wstring::npos) return true;
    pos = next + 1;
  }
}

bool MoveIntoPlace(const std::vector<PlannedEntry>& plan, const std::wstring& prefix, const StagingFolder& staging,
                   std::string* why) {
  InstallLog log;
  size_t asideCount = 0;
  for (const PlannedEntry& e : plan) {
    std::wstring folder = e.folder ? e.destination : ParentOf(e.destination);
    if (folder.size() >= prefix.size() && !EnsureFolder(folder, prefix, log)) {
      log.Undo();
      *why = "安装失败：无法创建文件夹（" + e.shownName + "）";
      return false;
    }
    if (e.folder) continue;
    DWORD attributes = GetFileAttributesW(e.destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // Renaming works for read-only files and for programs that are running.
      std::wstring aside = staging.File(asideCount++, L".old");
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !MoveFileW(e.destination.c_str(), aside.c_str())) {
        log.Undo();
        *why = "安装失败：无法替换“" + e.shownName + "”";
        return false;
      }
      log.Add(InstallLog::MovedAside, e.destination, aside);
    }
    if (!MoveFileW(e.staged.c_str(), e.destination.c_str())) {
      log.Undo();
      *why = "安装失败：无法写入“" + e.shownName + "”";
      return false;
    }
    log.Add(InstallLog::Placed, e.destination, e.staged);
  }
  log.DropReplaced();
  return true;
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
    result.error = "安装失败：目标文件夹不存在";
    return result;
  }
  std::wstring prefix = FullPath(targetWide);
  DWORD targetAttributes = prefix.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(prefix.c_str());
  if (targetAttributes == INVALID_FILE_ATTRIBUTES || !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.error = "安装失败：目标文件夹不存在";
    return result;
  }
  if (prefix.back() != L'\\') prefix += L'\\';

  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  std::unique_ptr<void, ZipCloser> zip(unzOpen2_64(archiveWide.c_str(), &io));
  unz_global_info64 global;
  if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
    result.error = "安装失败：更新包无法打开或不是有效的ZIP文件";
    return result;
  }

  RemoveStaleStaging(prefix);
  StagingFolder staging(prefix);
  if (staging.path().empty()) {
    result.error = "安装失败：无法创建临时文件夹";
    return result;
  }

  const uint64_t total = global.number_entry;
  std::vector<PlannedEntry> plan;
  std::vector<char> buffer(kChunk);
  std::vector<char> rawName;
  uint64_t done = 0;
  int step = unzGoToFirstFile(zip.get());
  while (step == UNZ_OK) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    rawName.assign(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip.get(), &info, rawName.data(), static_cast<uLong>(rawName.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
      break;
    const bool utf8 = (info.flag & (1u << 11)) != 0;
    std::wstring name;
    bool readable = ToWide(rawName.data(), static_cast<int>(info.size_filename), utf8 ? CP_UTF8 : 936,
                           MB_ERR_INVALID_CHARS, &name);
    std::string shown = utf8 ? ToAnsi(name) : std::string(rawName.data(), info.size_filename);

    PlannedEntry entry;
    entry.shownName = shown;
    bool safe = readable && IsSafeEntryName(name);
    if (safe) {
      std::wstring relative;
      for (const std::wstring& part : Components(name)) relative += (relative.empty() ? L"" : L"\\") + part;
      entry.destination = FullPath(prefix + relative);
      entry.folder = IsSeparator(name.back());
      safe = entry.destination.size() > prefix.size() && StartsWithNoCase(entry.destination, prefix) &&
             !StartsWithNoCase(entry.destination.substr(prefix.size()), kStagingPrefix);
    }
    if (!safe) {
      result.skipped.push_back(shown);
    } else {
      if (!entry.folder) {
        entry.staged = staging.File(plan.size(), L".new");
        if (!StageEntry(zip.get(), info, entry.staged, shown, buffer, &result.error)) return result;
      }
      plan.push_back(std::move(entry));
    }
    ++done;
    report(static_cast<int>(std::min<uint64_t>(99, total ? done * 100 / total : 99)));
    step = unzGoToNextFile(zip.get());
  }
  result.entries = static_cast<int>(done);
  if (step != UNZ_END_OF_LIST_OF_FILE || done != total) {
    result.error = "安装失败：更新包已损坏（文件目录不完整）";
    return result;
  }
  zip.reset();

  if (!MoveIntoPlace(plan, prefix, staging, &result.error)) return result;
  result.ok = true;
  result.installed = static_cast<int>(plan.size());
  staging.Remove();  // before 100: the last progress event may end the process
  report(100);
  return result;
}

}  // namespace updater
