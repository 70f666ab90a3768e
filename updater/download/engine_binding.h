#pragma once
// Calls of the download engine library xldl.dll, loaded from the program's own folder at the
// first call and kept for the life of the process. A missing library or export, or an export
// that leaves the stack unbalanced, is a fatal error: a box names both, then the process ends.
#include <windows.h>

#include <string>

#include "updater/download/buffered_task_records.h"

namespace upd {

// The program-wide task records and handle of the update download.
extern TaskParamRecord taskParam;
extern TaskInfoRecord taskInfo;
extern DWORD taskHandle;

BOOL EngineInit();
DWORD EngineCreateTask(DWORD paramAddress);
BOOL EngineStartTask(DWORD task);
// Non-zero when the engine filled the information record.
BOOL EngineQueryTaskInfo(DWORD task, DWORD infoAddress);

// On the download thread, after EngineInit: defines taskParam for the package (resumable,
// replacing an existing file, of exactly `expectedSize` bytes when that is not 0, ending
// within `deadlineMs` when that is not 0), creates and starts the task, then defines
// taskInfo. False when the engine refused the task (no handle), which is then neither
// started nor watched.
bool StartPackageTask(const std::string& url, const std::string& fileName, const std::wstring& saveDirectory,
                      long long expectedSize = 0, int deadlineMs = 0);
// EngineInit, then StartPackageTask.
void StartDownload(const std::string& url, const std::string& fileName, const std::wstring& saveDirectory);
// One progress query into taskInfo; non-zero when it was filled.
BOOL QueryTaskProgress();

// Exit code of the process after a fatal engine error.
constexpr UINT kEngineFatalExitCode = 1;

// The fatal error's box, on the calling thread.
void ShowEngineErrorBox(const std::string& message);
// Replaces how the fatal error's box is shown (by default ShowEngineErrorBox): a window whose
// workers call the engine has it shown on its own GUI thread, returning once it is closed.
void SetFatalErrorBox(void (*showBox)(const std::string& message));

}  // namespace upd
