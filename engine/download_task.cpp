#include "engine/download_task.h"

#include "engine/download_guards.h"
#include "toolkit/update_files.h"

#include <winsock2.h>
#include <wininet.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <vector>

namespace xl {
namespace {

constexpr DWORD kConnectTimeoutMs = 15000;
constexpr DWORD kTransferTimeoutMs = 30000;
// Large reads keep the per-call cost of WinINet small; memory stays the same for any file size.
constexpr DWORD kReadBufferBytes = 1 << 20;
constexpr DWORD kMinReadBytes = 8 << 10;
constexpr ULONGLONG kSpeedWindowMs = 1000;
constexpr int kMaxRedirects = 5;
constexpr const wchar_t* kAgent = L"Repliqo-Download/1.0";

std::wstring BoundedText(const wchar_t* field, size_t units) {
  return std::wstring(field, std::find(field, field + units, L'\0'));
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = std::wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// An owned WinINet handle.
struct NetHandle {
  HINTERNET h = nullptr;
  NetHandle() = default;
  explicit NetHandle(HINTERNET handle) : h(handle) {}
  ~NetHandle() {
    if (h) InternetCloseHandle(h);
  }
  NetHandle(const NetHandle&) = delete;
  NetHandle& operator=(const NetHandle&) = delete;
};

struct FileOwner {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~FileOwner() { Close(); }
  void Close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

// Receive and send time-outs count only on connection and request handles under some WinINet
// implementations, so both get all three.
void SetTimeouts(HINTERNET handle) {
  DWORD connect = kConnectTimeoutMs, transfer = kTransferTimeoutMs;
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
}

std::wstring QueryHeader(HINTERNET request, DWORD which) {
  DWORD bytes = 0;
  HttpQueryInfoW(request, which, nullptr, &bytes, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::wstring();
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, which, text.data(), &bytes, nullptr)) return std::wstring();
  return std::wstring(text.data());
}

DWORD QueryStatus(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
  return status;
}

// A decimal length, or -1 when absent or malformed.
int64_t ParseLength(const std::wstring& text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

// "bytes first-last/total": first and total (-1 for "*"); false when malformed.
bool ParseContentRange(const std::wstring& text, int64_t* first, int64_t* total) {
  if (!StartsWithNoCase(text, L"bytes ")) return false;
  std::wstring rest = text.substr(6);
  size_t dash = rest.find(L'-'), slash = rest.find(L'/');
  if (dash == std::wstring::npos || slash == std::wstring::npos || dash > slash) return false;
  *first = ParseLength(rest.substr(0, dash));
  std::wstring totalText = rest.substr(slash + 1);
  *total = totalText == L"*" ? -1 : ParseLength(totalText);
  return *first >= 0;
}

// Network failures as WinINet codes, also where a WinINet passes socket codes on.
DWORD NetworkError(DWORD error) {
  switch (error) {
    case WSAETIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case WSAECONNRESET: return ERROR_INTERNET_CONNECTION_RESET;
    case WSAECONNABORTED: return ERROR_INTERNET_CONNECTION_ABORTED;
    case WSAECONNREFUSED: return ERROR_INTERNET_CANNOT_CONNECT;
    default: return error;
  }
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int64_t FileSizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Creates the folder and any missing parents; a Win32 error code, 0 when it exists.
DWORD EnsureDirectory(std::wstring dir) {
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
  }
  size_t cut = dir.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':') {
    if (DWORD error = EnsureDirectory(dir.substr(0, cut))) return error;
  }
  if (CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  return GetLastError();
}

std::wstring JoinPath(const std::wstring& dir, const std::wstring& name) {
  if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
  return dir + L"\\" + name;
}

// The first of name, "stem(1).ext", "stem(2).ext"... that is free in the folder.
std::wstring FreeName(const std::wstring& dir, const std::wstring& name) {
  if (!FileExists(JoinPath(dir, name))) return name;
  size_t dot = name.rfind(L'.');
  std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
  std::wstring ext = dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot);
  for (int i = 1; i < 10000; ++i) {
    std::wstring candidate = stem + L"(" + std::to_wstring(i) + L")" + ext;
    if (!FileExists(JoinPath(dir, candidate))) return candidate;
  }
  return name;
}

// Writes filled buffers to the file on a thread of its own, two buffers taking turns.
class ChunkWriter {
public:
  ChunkWriter(HANDLE file, std::function<void(DWORD)> onWritten)
      : file_(file), onWritten_(std::move(onWritten)), buffers_{std::vector<char>(kReadBufferBytes),
                                                                  std::vector<char>(kReadBufferBytes)} {
    filled_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    free_ = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    thread_ = filled_ && free_ ? CreateThread(nullptr, 0, Main, this, 0, nullptr) : nullptr;
    if (!thread_) error_ = GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
  }
  ~ChunkWriter() {
    Finish();
    if (filled_) CloseHandle(filled_);
    if (free_) CloseHandle(free_);
  }
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  // The buffer to fill next: the writer works on the other one at most.
  char* FreeBuffer() { return thread_ && !error_ ? buffers_[next_].data() : nullptr; }
  // Hands the filled buffer over once the previous write is done; false after a write error.
  bool Write(DWORD size) {
    WaitForSingleObject(free_, INFINITE);
    if (error_) {
      SetEvent(free_);  // the writer stays idle for Finish
      return false;
    }
    pending_ = next_;
    pendingSize_ = size;
    next_ ^= 1;
    SetEvent(filled_);
    return true;
  }
  // Waits for the last write and ends the thread; the first write error, or 0.
  DWORD Finish() {
    if (thread_) {
      WaitForSingleObject(free_, INFINITE);
      stop_ = true;
      SetEvent(filled_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return error_;
  }
  DWORD Error() const { return error_; }

private:
  static DWORD WINAPI Main(void* self) {
    ChunkWriter& w = *static_cast<ChunkWriter*>(self);
    for (;;) {
      WaitForSingleObject(w.filled_, INFINITE);
      if (w.stop_) return 0;
      if (!w.error_) {
        DWORD written = 0;
        if (!WriteFile(w.file_, w.buffers_[w.pending_].data(), w.pendingSize_, &written, nullptr) ||
            written != w.pendingSize_) {
          DWORD error = GetLastError();
          w.error_ = error ? error : ERROR_DISK_FULL;
        } else {
          try {
            w.onWritten_(written);
          } catch (...) {
          }
        }
      }
      SetEvent(w.free_);
    }
  }

  HANDLE file_;
  std::function<void(DWORD)> onWritten_;
  std::vector<char> buffers_[2];
  HANDLE filled_ = nullptr, free_ = nullptr, thread_ = nullptr;
  int next_ = 0, pending_ = 0;
  DWORD pendingSize_ = 0;
  volatile bool stop_ = false;
  volatile DWORD error_ = 0;
};

}  // namespace

// ---- Setup from the parameter record.

bool IsSafeFileName(const std::wstring& name) {
  if (name.empty() || name.size() >= MAX_PATH) return false;
  if (name.find_first_not_of(L'.') == std::wstring::npos) return false;  // ".", ".." and the like
  for (wchar_t c : name) {
    if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c)) return false;
  }
  // Device names stay devices with any extension ("nul.txt").
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (_wcsicmp(base.c_str(), device) == 0) return false;
  }
  if (base.size() == 4 && (_wcsnicmp(base.c_str(), L"COM", 3) == 0 || _wcsnicmp(base.c_str(), L"LPT", 3) == 0) &&
      base[3] >= L'0' && base[3] <= L'9') {
    return false;
  }
  return true;
}

std::wstring EscapeUrl(const std::wstring& url) {
  size_t scheme = url.find(L"://");
  size_t pathStart = scheme == std::wstring::npos ? 0 : url.find_first_of(L"/?#", scheme + 3);
  if (pathStart == std::wstring::npos) return url;
  std::wstring tail = url.substr(pathStart);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, tail.c_str(), static_cast<int>(tail.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes > 0 ? bytes : 0, '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, tail.c_str(), static_cast<int>(tail.size()), &utf8[0], bytes, nullptr, nullptr);
  }
  std::wstring escaped = url.substr(0, pathStart);
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  for (unsigned char c : utf8) {
    if (c <= 0x20 || c >= 0x7F) {
      escaped += L'%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    } else {
      escaped += static_cast<wchar_t>(c);
    }
  }
  return escaped;
}

bool ReadTaskSetup(const TaskParam& param, TaskSetup* setup) {
  TaskSetup s;
  s.url = BoundedText(param.szTaskUrl, 2084);
  s.referrer = BoundedText(param.szRefUrl, 2084);
  s.cookies = BoundedText(param.szCookies, 4096);
  s.fileName = BoundedText(param.szFilename, 260);
  s.saveDirectory = BoundedText(param.szSavePath, 260);
  auto flag = [](int32_t value) { return (value & 0xFF) != 0; };
  s.onlyOriginal = flag(param.IsOnlyOriginal);
  s.disableAutoRename = flag(param.DisableAutoRename);
  s.resume = flag(param.IsResume);

  while (!s.url.empty() && std::iswspace(s.url.back())) s.url.pop_back();
  if (!StartsWithNoCase(s.url, L"http://") && !StartsWithNoCase(s.url, L"https://")) return false;
  s.url = EscapeUrl(s.url);
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;
  if (!InternetCrackUrlW(s.url.c_str(), 0, 0, &parts) || parts.dwHostNameLength == 0) return false;
  if (!IsSafeFileName(s.fileName)) return false;
  if (s.saveDirectory.empty()) {
    wchar_t current[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    s.saveDirectory.assign(current, n < MAX_PATH ? n : 0);
  }
  *setup = std::move(s);
  return true;
}

// ---- The task.

DownloadTask::DownloadTask(TaskSetup setup) : setup_(std::move(setup)) {
  InitializeCriticalSection(&lock_);
  state_.fileName = setup_.fileName;
}

bool DownloadTask::Start() {
  EnterCriticalSection(&lock_);
  bool startNow = !running_ && state_.state != kStateComplete;
  if (startNow) {
    running_ = true;
    state_ = TaskSnapshot();
    state_.state = kStateRequesting;
    state_.fileName = setup_.fileName;
    samples_.clear();
  }
  LeaveCriticalSection(&lock_);
  if (!startNow) return TRUE;
  if (worker_) CloseHandle(worker_);
  worker_ = CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
  if (!worker_) {
    Finish(kStateFailed, static_cast<int32_t>(GetLastError()), setup_.fileName);
    return false;
  }
  return true;
}

TaskSnapshot DownloadTask::Snapshot() {
  EnterCriticalSection(&lock_);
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
  LeaveCriticalSection(&lock_);
  return copy;
}

DWORD WINAPI DownloadTask::WorkerMain(void* self) {
  try {
    static_cast<DownloadTask*>(self)->Run();
  } catch (...) {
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
    if (f.code == ERROR_DISK_FULL || f.code == ERROR_HANDLE_DISK_FULL || FileSizeOf(partPath) <= 0 ||
        ReadValidator(partPath).empty())
      RemovePartial(partPath);
    Finish(kStateFailed, f.code ? f.code : kFailBadResponse, setup_.fileName);
  } catch (...) {
    Finish(kStateFailed, ERROR_NOT_ENOUGH_MEMORY, setup_.fileName);
  }
}

void DownloadTask::SetState(int32_t state) {
  EnterCriticalSection(&lock_);
  state_.state = state;
  LeaveCriticalSection(&lock_);
}

void DownloadTask::SetConnected(bool connected) {
  EnterCriticalSection(&lock_);
  state_.connected = connected;
  LeaveCriticalSection(&lock_);
}

void DownloadTask::BeginBody(int64_t offset, int64_t total, bool originUsable) {
  EnterCriticalSection(&lock_);
  state_.state = kStateDownloading;
  state_.downloaded = offset;
  state_.totalSize = total > 0 ? total : 0;
  state_.originUsable = originUsable;
  samples_.clear();
  samples_.push_back(Sample{GetTickCount64(), offset});
  LeaveCriticalSection(&lock_);
}

void DownloadTask::AddBytes(int64_t count) {
  ULONGLONG now = GetTickCount64();
  EnterCriticalSection(&lock_);
  state_.downloaded += count;
  if (now - samples_.back().tick >= 20) samples_.push_back(Sample{now, state_.downloaded});
  // Keep the newest sample that is a second old; older ones are never needed again.
  while (samples_.size() > 2 && now - samples_[1].tick >= kSpeedWindowMs) samples_.pop_front();
  LeaveCriticalSection(&lock_);
}

void DownloadTask::Finish(int32_t state, int32_t failCode, const std::wstring& fileName) {
  EnterCriticalSection(&lock_);
  state_.state = state;
  state_.failCode = failCode;
  state_.fileName = fileName;
  state_.connected = false;
  if (state == kStateComplete && state_.totalSize == 0) state_.totalSize = state_.downloaded;
  running_ = false;
  LeaveCriticalSection(&lock_);
}

void DownloadTask::Transfer() {
  auto fail = [](DWORD code) { throw Failure{static_cast<int32_t>(code)}; };

  if (DWORD error = EnsureDirectory(setup_.saveDirectory)) fail(error);
  const std::wstring partPath = JoinPath(setup_.saveDirectory, setup_.fileName + tk::kPartialSuffixWide);
  int64_t offset = 0;
  // A partial file is continued only with the validator of the server file it came from.
  const std::wstring validator = setup_.resume ? ReadValidator(partPath) : std::wstring();
  if (!validator.empty()) {
    offset = std::max<int64_t>(FileSizeOf(partPath), 0);
  } else if (FileExists(partPath) && !DeleteFileW(partPath.c_str())) {
    fail(GetLastError());
  }
  std::wstring address = setup_.url;

  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(setup_.url.c_str(), 0, 0, &parts)) fail(GetLastError());
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  auto objectOf = [](const std::wstring& url) {
    URL_COMPONENTSW p = {};
    p.dwStructSize = sizeof p;
    p.dwUrlPathLength = p.dwExtraInfoLength = 1;
    std::wstring object;
    if (InternetCrackUrlW(url.c_str(), 0, 0, &p))
      object = std::wstring(p.lpszUrlPath, p.dwUrlPathLength) + std::wstring(p.lpszExtraInfo, p.dwExtraInfoLength);
    if (object.empty() || object[0] != L'/') object.insert(0, L"/");
    return object;
  };
  std::wstring object = objectOf(address);
  bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  NetHandle session(InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.h) fail(GetLastError());
  SetTimeouts(session.h);
  NetHandle connection(InternetConnectW(session.h, host.c_str(), parts.nPort, nullptr, nullptr,
                                        INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.h) fail(GetLastError());
  SetTimeouts(connection.h);

  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | (secure ? INTERNET_FLAG_SECURE : 0);
  const wchar_t* accept[] = {L"*/*", nullptr};

  // At most two requests: one that continues the partial file, and a fresh one when the
  // server cannot continue it.
  std::unique_ptr<NetHandle> request;
  int64_t expected = -1, total = -1;
  // Redirects are followed by hand, and only within the task address's origin.
  int redirects = 0;
  for (int attempt = 0;; ++attempt) {
    request.reset(new NetHandle(HttpOpenRequestW(connection.h, L"GET", object.c_str(), nullptr,
                                                 setup_.referrer.empty() ? nullptr : setup_.referrer.c_str(),
                                                 accept, flags, 0)));
    if (!request->h) fail(GetLastError());
    SetTimeouts(request->h);
    std::wstring headers;
    if (offset > 0) headers += L"Range: bytes=" + std::to_wstring(offset) + L"-\r\nIf-Range: " + validator + L"\r\n";
    if (!setup_.cookies.empty()) headers += L"Cookie: " + setup_.cookies + L"\r\n";
    if (!headers.empty()) {
      HttpAddRequestHeadersW(request->h, headers.c_str(), static_cast<DWORD>(headers.size()),
                             HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
    }
    SetState(kStateRequesting);
    if (!HttpSendRequestW(request->h, nullptr, 0, nullptr, 0)) fail(NetworkError(GetLastError()));
    SetConnected(true);

    DWORD status = QueryStatus(request->h);
    if (status >= 300 && status < 400 && status != 304) {
      address = SameOriginTarget(address, QueryHeader(request->h, HTTP_QUERY_LOCATION));
      if (address.empty() || ++redirects > kMaxRedirects) fail(ERROR_HTTP_REDIRECT_FAILED);
      object = objectOf(address);
      --attempt;
      SetConnected(false);
      continue;
    }
    expected = ParseLength(QueryHeader(request->h, HTTP_QUERY_CONTENT_LENGTH));
    if (status == 206 && offset > 0) {
      int64_t first = -1, rangeTotal = -1;
      if (ParseContentRange(QueryHeader(request->h, HTTP_QUERY_CONTENT_RANGE), &first, &rangeTotal) &&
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

  // Nothing is written unless the rest of the file fits, with room to spare.
  int64_t remaining = total >= 0 ? total - offset : expected;
  int64_t free = FreeBytesAt(setup_.saveDirectory);
  if (remaining > 0 && free >= 0 && remaining + kFreeSpaceMargin > free) fail(ERROR_DISK_FULL);
  if (offset == 0 && !WriteValidator(partPath, ValidatorOf(request->h))) fail(GetLastError());

  FileOwner part;
  part.h = CreateFileW(partPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (part.h == INVALID_HANDLE_VALUE) fail(GetLastError());
  LARGE_INTEGER position;
  position.QuadPart = offset;
  if (!SetFilePointerEx(part.h, position, nullptr, FILE_BEGIN) || !SetEndOfFile(part.h)) fail(GetLastError());

  BeginBody(offset, total, true);
  int64_t received = 0;
  {
    // Receiving and writing overlap: the writer saves one buffer while the next one fills.
    ChunkWriter writer(part.h, [this](DWORD n) { AddBytes(n); });
    // A synchronous read returns only once all it asked for has come or the body ends: ask
    // for about a tenth of a second's worth, so that the progress moves with the data on a
    // slow line while a fast one still reads whole buffers.
    DWORD wanted = kMinReadBytes;
    for (;;) {
      char* buffer = writer.FreeBuffer();
      if (!buffer) fail(writer.Error());
      DWORD read = 0;
      ULONGLONG started = GetTickCount64();
      if (!InternetReadFile(request->h, buffer, wanted, &read)) fail(NetworkError(GetLastError()));
      ULONGLONG took = GetTickCount64() - started;
      if (took < 50) wanted = std::min(wanted * 2, kReadBufferBytes);
      else if (took > 200) wanted = std::max(wanted / 2, kMinReadBytes);
      if (read == 0) break;
      received += read;
      if (!writer.Write(read)) fail(writer.Error());
    }
    if (DWORD error = writer.Finish()) fail(error);
  }
  // A connection that closes early can look like a normal end of data.
  if (expected >= 0 && received < expected) fail(kFailShortBody);
  part.Close();
  request.reset();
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
