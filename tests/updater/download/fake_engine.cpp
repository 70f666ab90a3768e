// An engine library built wrongly: one export with the callee-cleans convention, one missing.
#include <windows.h>

extern "C" {
BOOL XL_Init() { return TRUE; }
HANDLE XL_CreateTask(const void*) { return reinterpret_cast<HANDLE>(1); }
BOOL __stdcall XL_StartTask(HANDLE) { return TRUE; }
}
