#include "toolkit/base/durable_file.h"

#include <algorithm>
#include <utility>

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/write_step.h"

namespace tk {

DWORD WriteFileDurably(const std::wstring& path, const std::vector<std::string_view>& pieces) {
  FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return GetLastError();
  for (std::string_view piece : pieces) {
    size_t total = 0;
    while (total < piece.size()) {
      DWORD done = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(piece.size() - total, 1u << 24));
      if (!WriteStep(f.get(), path, piece.data() + total, chunk, &done)) return GetLastError();
      if (done == 0) return ERROR_WRITE_FAULT;
      total += done;
    }
  }
  if (!FlushFileBuffers(f.get())) return GetLastError();
  return ERROR_SUCCESS;
}

DWORD WriteFileDurably(const std::wstring& path, const std::string& bytes) {
  return WriteFileDurably(path, std::vector<std::string_view>{bytes});
}

namespace {

// A virus scanner, an indexer or a backup tool opens a file for a moment just after it
// changed; a replace or a writability probe that meets such a reader is tried again for a
// short while before the save is refused. A real lock or a denied folder is refused after
// that bound, with the system's error.
constexpr DWORD kTransientHoldMs = 1000;
constexpr DWORD kRetryPauseMs = 20;

bool HeldForAMoment(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Runs `attempt` until it succeeds, fails for another reason, or the bound has passed;
// GetLastError() is the last attempt's.
template <typename Attempt>
bool RetriedWhileHeld(Attempt attempt) {
  const ULONGLONG deadline = GetTickCount64() + kTransientHoldMs;
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if (!HeldForAMoment(error) || GetTickCount64() >= deadline) {
      SetLastError(error);
      return false;
    }
    Sleep(kRetryPauseMs);
  }
}

}  // namespace

bool ReplaceInOneStep(const std::wstring& temporary, const std::wstring& target) {
  return RetriedWhileHeld([&] {
    return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

std::wstring TemporaryBeside(const std::wstring& path) { return path + L".saving"; }

SaveResult CheckWritable(const std::wstring& path) {
  SaveResult result;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return result;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
    result.failure = SaveFailure::ReadOnly;
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  // Another program's lock would only show at the replace on Windows: ask before writing.
  FileHandle probe;
  RetriedWhileHeld([&] {
    probe.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(probe);
  });
  if (!probe) {
    result.failure = SaveFailure::Locked;
    result.error = GetLastError();
  }
  return result;
}

namespace {

// A question answered on a pool thread; Answer() waits for it. When no worker can be had,
// it is answered on the calling thread at once. A pool thread rather than one of its own
// (tk::Beside): under Wine a thread's start costs about 3 ms, a third of a save at 20,000
// entries, and a save makes two of these.
class AnswerOnWorker {
public:
  explicit AnswerOnWorker(const std::function<bool()>& question) : question_(question) {
    done_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    queued_ = done_ && TrySubmitThreadpoolCallback(&AnswerOnWorker::Run, this, nullptr);
    if (!queued_) answer_ = Ask(question_);
  }
  AnswerOnWorker(const AnswerOnWorker&) = delete;
  AnswerOnWorker& operator=(const AnswerOnWorker&) = delete;
  // The worker reads this object: it is never left before the answer came.
  ~AnswerOnWorker() { Answer(); }

  bool Answer() {
    if (queued_) {
      WaitForSingleObject(done_.get(), INFINITE);
      queued_ = false;
    }
    return answer_;
  }

private:
  static bool Ask(const std::function<bool()>& question) {
    try {
      return question();
    } catch (...) {
      return false;  // no answer counts as a change: the caller then looks again itself
    }
  }
  static void CALLBACK Run(PTP_CALLBACK_INSTANCE, void* context) {
    auto* self = static_cast<AnswerOnWorker*>(context);
    self->answer_ = Ask(self->question_);
    SetEvent(self->done_.get());
  }

  const std::function<bool()>& question_;
  Handle done_;
  bool queued_ = false;
  bool answer_ = false;
};

// The last step of every save: the written temporary file takes the target's place, or is
// removed and the system's error kept.
SaveResult PutInPlace(const std::wstring& temporary, const std::wstring& path, ReplaceStep replace, SaveResult result) {
  if (!replace(temporary, path)) {
    result.error = GetLastError();
    DeleteFileW(temporary.c_str());
    result.failure = SaveFailure::Replace;
  }
  return result;
}

}  // namespace

SaveResult SaveFileAtomicallyIfUnchanged(const std::wstring& path, const std::vector<std::string_view>& pieces,
                                         const std::function<bool()>& unchanged, bool* stale, ReplaceStep replace) {
  *stale = false;
  if (IsBlank(path)) return {SaveFailure::BlankPath, ERROR_INVALID_NAME};
  // The checks, too, run beside the write: a refused file is never touched, only the
  // temporary one is written in vain.
  SaveResult result;
  const std::function<bool()> checks = [&] {
    result = CheckWritable(path);
    return unchanged();
  };
  AnswerOnWorker check(checks);
  const std::wstring temporary = TemporaryBeside(path);
  const DWORD error = WriteFileDurably(temporary, pieces);
  *stale = !check.Answer();
  if (*stale || !result || error) {
    DeleteFileW(temporary.c_str());
    if (result && error) {
      result.failure = SaveFailure::WriteTemporary;
      result.error = error;
    }
    return result;
  }
  return PutInPlace(temporary, path, replace, result);
}

struct BackgroundSave::Job {
  explicit Job(Steps run)
      : steps(std::move(run)),
        save([this] {
          result = steps(&stale);
          return true;
        }),
        worker(save) {}
  const Steps steps;
  SaveResult result;
  bool stale = true;
  const std::function<bool()> save;
  AnswerOnWorker worker;
};

BackgroundSave::BackgroundSave(Steps steps) : job_(std::make_unique<Job>(std::move(steps))) {}

BackgroundSave::~BackgroundSave() = default;  // the job's end waits for the worker

SaveResult BackgroundSave::Finish(bool* stale) {
  const bool ran = job_->worker.Answer();
  *stale = !ran || job_->stale;
  return job_->result;
}

SaveResult SaveFileAtomically(const std::wstring& path, const std::string& bytes, ReplaceStep replace) {
  return SaveFileAtomically(path, std::vector<std::string_view>{bytes}, replace);
}

SaveResult SaveFileAtomically(const std::wstring& path, const std::vector<std::string_view>& pieces,
                              ReplaceStep replace) {
  if (IsBlank(path)) return {SaveFailure::BlankPath, ERROR_INVALID_NAME};
  SaveResult result = CheckWritable(path);
  if (!result) return result;
  const std::wstring temporary = TemporaryBeside(path);
  if (DWORD error = WriteFileDurably(temporary, pieces)) {
    DeleteFileW(temporary.c_str());
    result.failure = SaveFailure::WriteTemporary;
    result.error = error;
    return result;
  }
  return PutInPlace(temporary, path, replace, result);
}

}  // namespace tk
