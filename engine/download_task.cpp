#include "engine/download_task.h"

#include <winsock2.h>
#include <wininet.h>

#include <algorithm>

#include "engine/chunk_writer.h"
#include "engine/download_guards.h"
#include "engine/transfer_bounds.h"
#include "engine/transfer_steps.h"
#include "toolkit/base/caught.h"
#include "protocol/update_files.h"
#include "toolkit/net/request.h"

namespace xl {
namespace {

// Large reads keep the per-call cost of WinINet small; memory stays the same for any file size.
constexpr DWORD kReadBufferBytes = 1 << 20;
// How long a buffer fills at most before it goes to the writer.
constexpr ULONGLONG kHandOverMs = 100;
constexpr ULONGLONG kSpeedWindowMs = 1000;
constexpr const wchar_t* kAgent = L"Repliqo-Download/1.0";
constexpr int kMaxRedirects = 5;

using Hold = tk::ScopedLock<tk::CriticalSection>;

}  // namespace

// ---- The task.

DownloadTask::DownloadTask(TaskSetup setup) : setup_(std::move(setup)) { state_.fileName = setup_.fileName; }

bool DownloadTask::Start() {
  bool startNow = false;
  {
    Hold hold(lock_);
    startNow = !running_ && state_.state != kStateComplete;
    if (startNow) {
      running_ = true;
      state_ = TaskSnapshot();
      state_.state = kStateRequesting;
      state_.fileName = setup_.fileName;
      samples_.clear();
    }
  }
  if (!startNow) return TRUE;
  worker_.reset(CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr));
  if (!worker_) {
    Finish(kStateFailed, static_cast<int32_t>(GetLastError()), setup_.fileName);
    return false;
  }
  return true;
}

TaskSnapshot DownloadTask::Snapshot() {
  Hold hold(lock_);
  TaskSnapshot copy = state_;
  copy.speed = 0;
  if (state_.state == kStateDownloading && !samples_.empty()) {
    // Bytes over about the last second: from the newest sample at least a second old (or the
    // first one while the body is younger than that) to now.
    ULONGLONG now = GetTickCount64();
    const Sample* base = &samples_.front();
    for (const Sample& s : samples_) {
      if (now - s.tick >= kSpeedWindowMs) base = &s;
    }
    ULONGLONG elapsed = now - base->tick;
    if (elapsed >= 100) {
      copy.speed = static_cast<int32_t>(
          std::min<int64_t>((state_.downloaded - base->bytes) * 1000 / static_cast<int64_t>(elapsed), INT32_MAX));
    }
  }
  return copy;
}

DWORD WINAPI DownloadTask::WorkerMain(void* self) {
  try {
    static_cast<DownloadTask*>(self)->Run();
  } catch (...) {
    tk::RecordCaught("download worker");
  }
  return 0;
}

void DownloadTask::Run() {
  try {
    Transfer();
  } catch (const Failure& f) {
    // Keep only a partial file that a later start can continue: one with bytes and the
    // server's validator. A disk that filled up keeps nothing.
    const std::wstring partPath = JoinPath(setup_.saveDirectory, setup_.fileName + tk::kPartialSuffixWide);
    // Nor one from a server that sent more than the file's size or ran past the deadline.
    if (f.code == ERROR_DISK_FULL || f.code == ERROR_HANDLE_DISK_FULL || f.code == kFailSizeMismatch ||
        f.code == kFailDeadline || FileSizeOf(partPath) <= 0 || ReadValidator(partPath).empty())
      RemovePartial(partPath);
    Finish(kStateFailed, f.code ? f.code : kFailBadResponse, setup_.fileName);
  } catch (...) {
    tk::RecordCaught("download transfer");
    Finish(kStateFailed, ERROR_NOT_ENOUGH_MEMORY, setup_.fileName);
  }
}

void DownloadTask::SetState(int32_t state) {
  Hold hold(lock_);
  state_.state = state;
}

void DownloadTask::SetConnected(bool connected) {
  Hold hold(lock_);
  state_.connected = connected;
}

void DownloadTask::BeginBody(int64_t offset, int64_t total, bool originUsable) {
  Hold hold(lock_);
  state_.state = kStateDownloading;
  state_.downloaded = offset;
  state_.totalSize = total > 0 ? total : 0;
  state_.originUsable = originUsable;
  samples_.clear();
  samples_.push_back(Sample{GetTickCount64(), offset});
}

void DownloadTask::AddBytes(int64_t count) {
  ULONGLONG now = GetTickCount64();
  Hold hold(lock_);
  state_.downloaded += count;
  if (now - samples_.back().tick >= 20) samples_.push_back(Sample{now, state_.downloaded});
  // Keep the newest sample that is a second old; older ones are never needed again.
  while (samples_.size() > 2 && now - samples_[1].tick >= kSpeedWindowMs) samples_.pop_front();
}

void DownloadTask::Finish(int32_t state, int32_t failCode, const std::wstring& fileName) {
  Hold hold(lock_);
  state_.state = state;
  state_.failCode = failCode;
  state_.fileName = fileName;
  state_.connected = false;
  if (state == kStateComplete && state_.totalSize == 0) state_.totalSize = state_.downloaded;
  running_ = false;
}

void DownloadTask::Transfer() {
  auto fail = [](DWORD code) { throw Failure{static_cast<int32_t>(code)}; };
  const int64_t size = setup_.expectedSize;  // > 0: exactly this many bytes, no more, no less
  const ULONGLONG deadline = setup_.deadlineMs ? GetTickCount64() + setup_.deadlineMs : 0;
  auto checkDeadline = [&] {
    if (deadline && GetTickCount64() >= deadline) fail(kFailDeadline);
  };

  if (DWORD error = EnsureDirectory(setup_.saveDirectory)) fail(error);
  const std::wstring partPath = JoinPath(setup_.saveDirectory, setup_.fileName + tk::kPartialSuffixWide);
  int64_t offset = 0;
  // A partial file is continued only with the validator of the server file it came from.
  const std::wstring validator = setup_.resume ? ReadValidator(partPath) : std::wstring();
  if (!validator.empty()) {
    offset = std::max<int64_t>(FileSizeOf(partPath), 0);
    // A partial file longer than the whole one is no part of it.
    if (size > 0 && offset > size) {
      RemovePartial(partPath);
      offset = 0;
    }
  } else if (FileExists(partPath) && !DeleteFileW(partPath.c_str())) {
    fail(GetLastError());
  }
  // Addresses reach here escaped (task set-up), so they are ASCII.
  std::string address;
  for (wchar_t c : setup_.url) {
    if (c == 0 || c > 0x7E) fail(ERROR_INTERNET_INVALID_URL);
    address += static_cast<char>(c);
  }
  tk::RequestSettings settings;
  settings.agent = kAgent;
  settings.connectMs = kConnectTimeoutMs;
  settings.receiveMs = TransferTimeoutMs();
  settings.maxRedirects = kMaxRedirects;

  // At most two requests: one that continues the partial file, and a fresh one when the
  // server cannot continue it. The request helper follows redirects, only within the task
  // address's origin.
  tk::HttpRequest request;
  int64_t expected = -1, total = -1;
  for (int attempt = 0;; ++attempt) {
    std::wstring headers;
    if (offset > 0) headers += L"Range: bytes=" + std::to_wstring(offset) + L"-\r\nIf-Range: " + validator + L"\r\n";
    if (!setup_.referrer.empty()) headers += L"Referer: " + setup_.referrer + L"\r\n";
    if (!setup_.cookies.empty()) headers += L"Cookie: " + setup_.cookies + L"\r\n";
    SetState(kStateRequesting);
    checkDeadline();
    switch (request.Send(address, headers, settings)) {
      case tk::RequestFailure::None: break;
      case tk::RequestFailure::BadAddress: fail(ERROR_INTERNET_INVALID_URL); break;
      case tk::RequestFailure::Redirected: fail(ERROR_HTTP_REDIRECT_FAILED); break;
      case tk::RequestFailure::Unreachable: fail(NetworkError(request.error())); break;
    }
    SetConnected(true);
    DWORD status = request.status();
    expected = ParseLength(request.Header(HTTP_QUERY_CONTENT_LENGTH));
    if (status == 206 && offset > 0) {
      int64_t first = -1, rangeTotal = -1;
      if (ParseContentRange(request.Header(HTTP_QUERY_CONTENT_RANGE), &first, &rangeTotal) &&
          first == offset) {
        total = rangeTotal >= 0 ? rangeTotal : (expected >= 0 ? offset + expected : -1);
        break;
      }
    } else if (status == 200) {
      offset = 0;  // the whole file: a server without ranges restarts the download
      total = expected;
      break;
    } else if (!(status == 416 && offset > 0)) {
      fail(status >= 400 ? status : kFailBadResponse);
    }
    // The partial file cannot be continued here: start again from its beginning.
    if (attempt > 0) fail(kFailBadResponse);
    offset = 0;
    SetConnected(false);
  }

  // A server that announces another size than the maker's is refused before anything is
  // written: its body is not the package.
  if (size > 0 && ((total >= 0 && total != size) || (expected >= 0 && offset + expected != size))) {
    fail(kFailSizeMismatch);
  }
  if (size > 0) total = size;
  // Nothing is written unless the rest of the file fits, with room to spare.
  int64_t remaining = total >= 0 ? total - offset : expected;
  int64_t free = FreeBytesAt(setup_.saveDirectory);
  if (remaining > 0 && free >= 0 && remaining + kFreeSpaceMargin > free) fail(ERROR_DISK_FULL);
  if (offset == 0 && !WriteValidator(partPath, ValidatorOf(request.handle()))) fail(GetLastError());

  tk::FileHandle part(CreateFileW(partPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!part) fail(GetLastError());
  LARGE_INTEGER position;
  position.QuadPart = offset;
  if (!SetFilePointerEx(part.get(), position, nullptr, FILE_BEGIN) || !SetEndOfFile(part.get())) fail(GetLastError());

  BeginBody(offset, total, true);
  int64_t received = 0;
  {
    // Receiving and writing overlap: the writer saves one buffer while the next one fills.
    ChunkWriter writer(part.get(), kReadBufferBytes, [this](DWORD n) { AddBytes(n); });
    // Each read takes only what has arrived, so that no read waits for more than the server
    // sends: a server that drips its bytes meets the deadline between two reads. A buffer is
    // handed to the writer once full or after a tenth of a second, so that the progress moves
    // with the data on a slow line while a fast one still writes whole buffers.
    for (bool end = false; !end;) {
      char* buffer = writer.FreeBuffer();
      if (!buffer) fail(writer.Error());
      DWORD filled = 0;
      ULONGLONG started = GetTickCount64();
      while (filled < kReadBufferBytes) {
        checkDeadline();
        DWORD available = 0, read = 0;
        if (!InternetQueryDataAvailable(request.handle(), &available, 0, 0)) fail(NetworkError(GetLastError()));
        if (available == 0) {
          end = true;
          break;
        }
        if (!InternetReadFile(request.handle(), buffer + filled, std::min(available, kReadBufferBytes - filled), &read))
          fail(NetworkError(GetLastError()));
        if (read == 0) {
          end = true;
          break;
        }
        filled += read;
        if (GetTickCount64() - started >= kHandOverMs) break;
      }
      // Not a byte beyond the announced size reaches the disk.
      if (size > 0 && offset + received + filled > size) fail(kFailSizeMismatch);
      received += filled;
      if (filled > 0 && !writer.Write(filled)) fail(writer.Error());
    }
    if (DWORD error = writer.Finish()) fail(error);
  }
  // A connection that closes early can look like a normal end of data.
  if ((expected >= 0 && received < expected) || (size > 0 && offset + received < size)) fail(kFailShortBody);
  part.reset();
  request.Close();
  SetConnected(false);

  std::wstring finalName = setup_.disableAutoRename ? setup_.fileName : FreeName(setup_.saveDirectory, setup_.fileName);
  std::wstring finalPath = JoinPath(setup_.saveDirectory, finalName);
  if (!MoveFileExW(partPath.c_str(), finalPath.c_str(),
                   (setup_.disableAutoRename ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_COPY_ALLOWED)) {
    fail(GetLastError());
  }
  WriteValidator(partPath, std::wstring());
  Finish(kStateComplete, 0, finalName);
}

}  // namespace xl
