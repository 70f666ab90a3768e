// The download engine's exports: tasks are kept for the life of the process and named by small
// non-zero handles.
#include "engine/xldl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "engine/download_task.h"
#include "protocol/task_states.h"
#include "toolkit/base/caught.h"
#include "toolkit/base/handle.h"

namespace {

struct TaskTable {
  tk::CriticalSection lock;
  std::map<DWORD, std::unique_ptr<xl::DownloadTask>> tasks;
  DWORD nextHandle = 1;
};
using Hold = tk::ScopedLock<tk::CriticalSection>;

// Never destroyed: workers may still run while the process ends.
TaskTable& Tasks() {
  static TaskTable* table = new TaskTable();
  return *table;
}

xl::DownloadTask* FindTask(HANDLE handle) {
  TaskTable& table = Tasks();
  Hold hold(table.lock);
  auto it = table.tasks.find(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle)));
  return it == table.tasks.end() ? nullptr : it->second.get();
}

void CopyName(wchar_t (&field)[260], const std::wstring& name) {
  size_t n = std::min<size_t>(name.size(), 259);
  std::memcpy(field, name.data(), n * sizeof(wchar_t));
  std::memset(field + n, 0, (260 - n) * sizeof(wchar_t));
}

}  // namespace

extern "C" {

BOOL XL_Init() {
  try {
    Tasks();
    return TRUE;
  } catch (...) {
    tk::RecordCaught("XL_Init");
    return FALSE;
  }
}

HANDLE XL_CreateTask(const void* param) {
  try {
    if (!param) return nullptr;
    xl::TaskSetup setup;
    if (!xl::ReadTaskSetup(*static_cast<const xl::TaskParam*>(param), &setup)) return nullptr;
    std::unique_ptr<xl::DownloadTask> task(new xl::DownloadTask(std::move(setup)));
    TaskTable& table = Tasks();
    DWORD handle = 0;
    {
      Hold hold(table.lock);
      handle = table.nextHandle++;
      table.tasks[handle] = std::move(task);
    }
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle));
  } catch (...) {
    tk::RecordCaught("XL_CreateTask");
    return nullptr;
  }
}

BOOL XL_StartTask(HANDLE handle) {
  try {
    xl::DownloadTask* task = FindTask(handle);
    return task && task->Start() ? TRUE : FALSE;
  } catch (...) {
    tk::RecordCaught("XL_StartTask");
    return FALSE;
  }
}

BOOL XL_QueryTaskInfoEx(HANDLE handle, void* infoRecord) {
  try {
    xl::DownloadTask* task = FindTask(handle);
    if (!task || !infoRecord) return FALSE;
    xl::TaskSnapshot s = task->Snapshot();
    xl::TaskInfo& info = *static_cast<xl::TaskInfo*>(infoRecord);
    info.stat = s.state;
    info.fail_code = s.failCode;
    CopyName(info.szFilename, s.fileName);
    info.nTotalSize = s.totalSize;
    info.nTotalDownload = s.downloaded;
    info.fPercent = s.state == xl::kStateComplete ? 1.0f
                    : s.totalSize > 0 ? static_cast<float>(static_cast<double>(s.downloaded) / s.totalSize)
                                      : 0.0f;
    info.nSrcTotal = 1;
    info.nSrcUsing = s.connected ? 1 : 0;
    info.nDonationP2P = 0;
    info.nDonationOrgin = s.downloaded;  // every byte comes from the origin server
    info.nDonationP2S = 0;
    info.nSpeed = s.speed;
    info.nSpeedP2S = 0;
    info.nSpeedP2P = 0;
    info.bIsOriginUsable = s.originUsable ? 1 : 0;
    info.fHashPercent = 0.0f;
    info.IsCreatingFile = 0;
    return TRUE;
  } catch (...) {
    tk::RecordCaught("XL_QueryTaskInfoEx");
    return FALSE;
  }
}

}  // extern "C"
