#pragma once
// One download of the engine: the worker that fetches its setup's address over HTTP(S) into
// a temporary file beside its final name, and the state callers read.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

#include "protocol/task_states.h"
#include "engine/task_setup.h"
#include "toolkit/base/handle.h"

namespace xl {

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
  tk::CriticalSection lock_;
  tk::Handle worker_;
  bool running_ = false;
  TaskSnapshot state_;
  std::deque<Sample> samples_;
};

}  // namespace xl
