#pragma once
// The download engine's task records (their one table is protocol/task_record_fields.h), the
// states and the failure codes the engine reports in them and the updater reads.
#include <cstddef>
#include <cstdint>

#include "protocol/task_record_fields.h"

namespace xl {

using taskrec::TaskInfo;
using taskrec::TaskParam;
using taskrec::kInfoBlock;
using taskrec::kInfoSize;
using taskrec::kParamBlock;
using taskrec::kParamSize;

// Values of TaskInfo::stat.
enum TaskState : int32_t {
  kStateFailed = 1,       // ended without the file; fail_code says why
  kStatePaused = 2,       // created, not started
  kStateDownloading = 3,
  kStateComplete = 4,
  kStateRequesting = 5,   // connecting and sending the request
  kStateEnding = 6,
};

// Values of TaskInfo::fail_code besides HTTP status codes (400..599) and Win32 or WinINet error
// codes (a refused connection, a time-out, a full disk...).
constexpr int32_t kFailShortBody = 12030;      // the connection ended before Content-Length bytes
constexpr int32_t kFailBadResponse = 12152;    // a status or range the engine cannot use
// The server sent, or announced, another size than the task's expected size.
constexpr int32_t kFailSizeMismatch = 0x20000001;
// The task's deadline passed before the download was complete.
constexpr int32_t kFailDeadline = 0x20000002;

}  // namespace xl
