#include <windows.h>

extern "C" {
BOOL XL_Init() { return TRUE; }
HANDLE XL_CreateTask(const void*) { return nullptr; }
BOOL XL_StartTask(HANDLE) { return FALSE; }
BOOL XL_QueryTaskInfoEx(HANDLE, void*) { return FALSE; }
}
