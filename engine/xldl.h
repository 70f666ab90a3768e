#pragma once
// The engine's exports, C calling convention, every argument and result 32 bits wide.
#include <windows.h>

extern "C" {
// Prepares the engine; TRUE.
BOOL XL_Init();
// A task for the parameter record (xl::TaskParam); 0 for an unusable record.
HANDLE XL_CreateTask(const void* param);
// Starts (or restarts after a failure) the task's download on a worker thread.
BOOL XL_StartTask(HANDLE task);
// Copies the task's current state into the information record (xl::TaskInfo); 0 for an unknown task.
BOOL XL_QueryTaskInfoEx(HANDLE task, void* info);
}
