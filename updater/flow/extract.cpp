#include "updater/flow/extract.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <unordered_map>

#include "toolkit/base/caught.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "protocol/update_files.h"
#include "protocol/update_rules.h"
#include "unzip.h"
#include "updater/flow/buffered_zip_io.h"
#include "updater/flow/entry_names.h"
#include "updater/flow/install_log.h"
#include "updater/flow/staging.h"
#include "updater/flow/update_messages.h"

namespace updater {
namespace {

const DWORD kChunk = 1 << 18;
// Staged files kept open for a rename through their handle, which costs less than by name.
const size_t kMaxOpenStaged = 4096;

void CloseZip(unzFile zip) { unzClose(zip); }
using ZipHandle = tk::UniqueHandle<tk::NullAbsentTraits<unzFile, CloseZip>>;

std::string Damaged(const std::string& name) { return "更新包已损坏（" + name + "）"; }
std::string StagingFailed(const std::string& name) { return "无法写入临时文件（" + name + "）"; }

// Reads the current entry whole into `path`; false with the reason when it is damaged or
// cannot be written. With `kept` the file stays open there. The CRC is compared as the entry
// is inflated (minizip keeps it running and checks it at the entry's end).
//
// No FlushFileBuffers, neither per file nor at the end: the journal guards against this
// process ending at any moment, and what the process has handed to the system by then (the
// staged bytes, the journal's lines, the renames) the system keeps all the same. Only a
// power cut loses what the system had not yet written; guarding against that would take a
// flush of every staged file before its move, and of the journal before each step.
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
    // An entry that unpacks to more than its directory says is damaged: not a byte more.
    if (total > info.uncompressed_size) {
      unzCloseCurrentFile(zip);
      *why = Damaged(name);
      return false;
    }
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

// Room kept free beyond the package's entries.
const uint64_t kInstallSpaceMargin = 1 << 20;

// The entries' sizes together, as the archive's directory gives them.
uint64_t UnpackedSize(unzFile zip) {
  uint64_t total = 0;
  for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    total += info.uncompressed_size;
  }
  return total;
}

// True when the entries, and a margin, fit into the free space of the target's volume (or
// when the free space cannot be told).
bool RoomForEntries(uint64_t unpacked, const std::wstring& prefix) {
  ULARGE_INTEGER available;
  return !GetDiskFreeSpaceExW(prefix.c_str(), &available, nullptr, nullptr) ||
         available.QuadPart >= unpacked + kInstallSpaceMargin;
}

// One file entry of the archive to stage.
struct StageJob {
  uint64_t ordinal = 0;  // its place among the archive's entries
  unz64_file_pos position{};
  unz_file_info64 info{};
  std::string shown;  // its name as the archive has it (code page 936)
};

// What the staging workers share: the plan's file entries handed out one plan entry at a time
// (the entries of one name in archive order, so that the later one wins), the count of those
// done, and the first failure in archive order.
struct StageRun {
  StageRun(const std::wstring& archivePath, StagingFolder& stagingFolder, std::vector<PlannedEntry>& entries,
           const std::vector<std::vector<StageJob>>& jobs, const std::vector<size_t>& order,
           const std::vector<bool>& open)
      : archive(archivePath), staging(stagingFolder), plan(entries), jobsOf(jobs), units(order), keepOpen(open) {}
  const std::wstring& archive;
  StagingFolder& staging;
  std::vector<PlannedEntry>& plan;
  const std::vector<std::vector<StageJob>>& jobsOf;
  const std::vector<size_t>& units;
  const std::vector<bool>& keepOpen;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};  // file entries staged
  std::atomic<bool> stop{false};
  tk::SlimLock failure;
  uint64_t failedAt = UINT64_MAX;
  std::string error;

  void Fail(uint64_t ordinal, const std::string& why) {
    tk::ScopedLock<tk::SlimLock> hold(failure);
    if (ordinal < failedAt) {
      failedAt = ordinal;
      error = why;
    }
    stop = true;
  }
};

// A staging worker: its own reader of the archive and its own buffer.
void StageSome(StageRun& run) {
  zlib_filefunc64_def io;
  FillBufferedReadIo(&io);
  ZipHandle zip(unzOpen2_64(run.archive.c_str(), &io));
  if (!zip) {
    run.Fail(0, "更新包无法打开或不是有效的ZIP文件");
    return;
  }
  std::vector<char> buffer(kChunk);
  for (;;) {
    if (run.stop) return;
    const size_t unit = run.next++;
    if (unit >= run.units.size()) return;
    const size_t index = run.units[unit];
    PlannedEntry& entry = run.plan[index];
    const std::vector<StageJob>& jobs = run.jobsOf[index];
    for (size_t j = 0; j < jobs.size(); ++j) {
      const StageJob& job = jobs[j];
      std::string why;
      // Only the last entry of a name stays; it is kept open when it will move by itself.
      tk::FileHandle* keep = j + 1 == jobs.size() && run.keepOpen[index] ? &entry.open : nullptr;
      if (unzGoToFilePos64(zip.get(), &job.position) != UNZ_OK) {
        run.Fail(job.ordinal, Damaged(job.shown));
        return;
      }
      if (!StageEntry(zip.get(), job.info, run.staging.Staged(entry.relative), job.shown, buffer, keep, &why)) {
        run.Fail(job.ordinal, why.empty() ? StagingFailed(job.shown) : why);
        return;
      }
      ++run.finished;
    }
  }
}

DWORD WINAPI StageWorker(void* parameter) {
  StageRun& run = *static_cast<StageRun*>(parameter);
  try {
    StageSome(run);
  } catch (...) {
    tk::RecordCaught("updater staging worker");
    run.Fail(0, StagingFailed(""));
  }
  return 0;
}

// At most this many workers inflate and write the staged files side by side: most of a
// file's cost is the system's (creating, writing, closing it), and those calls of different
// threads overlap; beyond a few the file system is the limit.
const DWORD kMaxStageWorkers = 4;

// Stages every file entry; `progress` gets the number staged so far, on the calling thread.
// False with run.error set on the first failure (in archive order).
bool StageAll(StageRun& run, const std::function<void(size_t)>& progress) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t wanted = std::min<size_t>({kMaxStageWorkers, std::max<DWORD>(1, system.dwNumberOfProcessors),
                                          std::max<size_t>(1, run.units.size())});
  // The workers share `run`: however this function is left (a progress call may throw),
  // they are stopped and waited for first.
  struct Workers {
    StageRun& run;
    std::vector<tk::Handle> threads;
    ~Workers() {
      if (threads.empty()) return;
      run.stop = true;
      for (tk::Handle& thread : threads) WaitForSingleObject(thread.get(), INFINITE);
    }
  } workers{run, {}};
  for (size_t i = 0; i < wanted; ++i) {
    tk::Handle thread(CreateThread(nullptr, 0, StageWorker, &run, 0, nullptr));
    if (thread) workers.threads.push_back(std::move(thread));
  }
  if (workers.threads.empty()) {
    // No thread could be started: the caller stages everything itself.
    StageWorker(&run);
  } else {
    // The caller reports progress while the workers stage: the progress function is the
    // caller's, called on its thread only.
    size_t shown = 0;
    for (;;) {
      bool ended = true;
      for (tk::Handle& thread : workers.threads)
        if (WaitForSingleObject(thread.get(), ended ? 20 : 0) == WAIT_TIMEOUT) ended = false;
      size_t now = run.finished;
      if (now != shown) progress(shown = now);
      if (ended) break;
    }
    workers.threads.clear();
  }
  progress(run.finished);
  return !run.stop;
}

}  // namespace

ExtractResult ExtractPackage(const std::wstring& archiveWide, const std::wstring& targetWide,
                             const std::function<void(int)>& progress, uint64_t maxUnpacked) {
  ExtractResult result;
  auto report = [&](int percent) {
    if (progress) progress(percent);
  };

  if (targetWide.empty()) {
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
  ZipHandle zip(unzOpen2_64(archiveWide.c_str(), &io));
  unz_global_info64 global;
  if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
    result.error = "更新包无法打开或不是有效的ZIP文件";
    return result;
  }

  // The maker signed how much the package unpacks to: a package that claims more is not his.
  const uint64_t unpacked = UnpackedSize(zip.get());
  if (maxUnpacked != 0 && unpacked > maxUnpacked) {
    result.error = kTooLargeUnpacked;
    return result;
  }
  // Every entry is staged before the old files go: all of them must fit beside the old ones.
  if (!RoomForEntries(unpacked, prefix)) {
    result.error = kNoSpace;
    return result;
  }

  RemoveStaleStaging(prefix);
  auto stagingFolder = std::make_shared<StagingFolder>(prefix);
  StagingFolder& staging = *stagingFolder;
  if (!staging.ok()) {
    result.error = "无法创建临时文件夹";
    return result;
  }

  const uint64_t total = global.number_entry;
  std::vector<PlannedEntry> plan;
  std::unordered_map<std::wstring, size_t> planned;  // plan index by folded relative path
  std::vector<std::vector<StageJob>> jobsOf;        // by plan index: its file entries, in archive order
  std::vector<size_t> units;                         // plan indices with file entries, by first appearance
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
    bool readable = tk::ToWide(rawName.data(), info.size_filename, utf8 ? CP_UTF8 : tk::kCodePage936, true, &name);
    std::string shown = utf8 ? tk::To936(name) : std::string(rawName.data(), info.size_filename);

    std::wstring relative;
    bool safe = readable && IsSafeEntryName(name);
    if (safe) {
      std::wstring joined;
      for (const std::wstring& part : Components(name)) joined += (joined.empty() ? L"" : L"\\") + part;
      std::wstring destination = FullPath(prefix + joined);
      safe = destination.size() > prefix.size() && StartsWithNoCase(destination, prefix) &&
             !StartsWithNoCase(destination.substr(prefix.size()), tk::kStagingPrefixWide);
      if (safe) relative = destination.substr(prefix.size());
    }
    const bool folderEntry = !name.empty() && IsSeparator(name.back());
    if (!safe) {
      result.skipped.push_back(shown);
    } else if (!folderEntry && tk::IsUserFileEntry(relative) &&
               GetFileAttributesW(Extended(prefix + relative).c_str()) != kNoFile) {
      // The user's settings and thesaurus are his: a package brings them only to a new folder.
      result.kept.push_back(tk::To936(relative));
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
        jobsOf.emplace_back();
      }
      const size_t index = known->second;
      if (!folder) {
        if (plan[index].folder) {
          result.error = StagingFailed(shown);
          return result;
        }
        StageJob job;
        job.ordinal = done;
        job.info = info;
        job.shown = shown;
        if (unzGetFilePos64(zip.get(), &job.position) != UNZ_OK) {
          result.error = Damaged(shown);
          return result;
        }
        if (jobsOf[index].empty()) units.push_back(index);
        jobsOf[index].push_back(std::move(job));
      }
    }
    ++done;
    step = unzGoToNextFile(zip.get());
  }
  result.entries = static_cast<int>(done);
  if (step != UNZ_END_OF_LIST_OF_FILE || done != total) {
    result.error = "更新包已损坏（文件目录不完整）";
    return result;
  }
  zip.reset();

  // Which staged files move by themselves decides which are kept open for that move.
  const MoveLayout layout = LayOutMoves(plan, prefix);
  std::vector<bool> keepOpen(plan.size());
  for (size_t i = 0; i < plan.size(); ++i) keepOpen[i] = layout.Alone(i) && i < kMaxOpenStaged;
  size_t staged = 0;
  for (const auto& jobs : jobsOf) staged += jobs.size();
  StageRun run(archiveWide, staging, plan, jobsOf, units, keepOpen);
  int shown = -1;
  if (!StageAll(run, [&](size_t stagedDone) {
        const uint64_t now = done - staged + stagedDone;
        const int percent = static_cast<int>(std::min<uint64_t>(99, total ? now * 100 / total : 99));
        if (percent != shown) report(shown = percent);
      })) {
    result.error = run.error.empty() ? StagingFailed("") : run.error;
    return result;
  }

  bool replaced = false;
  if (!MoveIntoPlace(plan, layout, prefix, staging, &result.error, &replaced)) return result;
  result.ok = true;
  result.installed = static_cast<int>(plan.size());
  // Deleting what was replaced takes a while for many files and changes nothing the user
  // sees: it is left to RemoveLeftover or HandOver, once the new release has proved itself.
  // Before 100: the last progress event may end the process.
  (void)replaced;
  result.staging = std::move(stagingFolder);
  report(100);
  return result;
}

void RemoveLeftover(ExtractResult& result) {
  if (result.staging) result.staging->Remove();
  result.staging.reset();
}

void HandOver(ExtractResult& result) {
  if (result.staging) result.staging->Release();
  result.staging.reset();
}

void TakeBack(ExtractResult& result) {
  if (!result.staging) return;
  // Recorded first: a process end half-way through is taken back at the next start too.
  result.staging->Journal().BeginRollback();
  result.staging->Journal().Undo();
  result.staging->Remove();
  result.staging.reset();
}

}  // namespace updater
