#pragma once
// One download of the engine: the task's setup, taken from the parameter record, and the
// worker that fetches it over HTTP(S) into a temporary file beside its final name.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

#include "engine/task_records.h"

namespace xl {

struct TaskSetup {
  std::wstring url;  // http:// or https://, non-ASCII characters already escaped
  std::wstring referrer;
  std::wstring cookies;
  std::wstring fileName;  // a plain name, no folder part
  std::wstring saveDirectory;
  bool onlyOriginal = false;
  bool disableAutoRename = false;
  bool resume = false;
};

// The usable setup of the record, or false (no HTTP(S) URL, no safe file name).
bool ReadTaskSetup(const TaskParam& param, TaskSetup* setup);
// A name of one file inside the save folder (tk::IsPlainFileName) shorter than MAX_PATH.
bool IsSafeFileName(const std::wstring& name);
// Escapes characters that may not stand in a URL as UTF-8 percent sequences (after the host).
std::wstring EscapeUrl(const std::wstring& url);

struct TaskSnapshot {
  int32_t state = kStatePaused;
  int32_t failCode = 0;
  std::wstring fileName;
  int64_t totalSize = 0;  // 0 while unknown
  int64_t downloaded = 0;
  int32_t speed = 0;
  bool connected = false;
  bool originUsable = false;
};

class DownloadTask {
public:
  explicit DownloadTask(TaskSetup setup);
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Starts the worker unless it runs or the file is complete.
  bool Start();
  // A consistent copy of the state, taken under the lock.
  TaskSnapshot Snapshot();

private:
  struct Sample {
    ULONGLONG tick;
    int64_t bytes;
  };
  struct Failure {
    int32_t code;
  };

  static DWORD WINAPI WorkerMain(void* self);
  void Run();
  void Transfer();
  void SetState(int32_t state);
  void SetConnected(bool connected);
  void BeginBody(int64_t offset, int64_t total, bool originUsable);
  void AddBytes(int64_t count);
  void Finish(int32_t state, int32_t failCode, const std::wstring& fileName);

  const TaskSetup setup_;
  CRITICAL_SECTION lock_;
  HANDLE worker_ = nullptr;
  bool running_ = false;
  TaskSnapshot state_;
  std::deque<Sample> samples_;
};

}  // namespace xl
