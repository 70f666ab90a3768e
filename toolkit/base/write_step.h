#pragma once
// The one place where a durable save hands its bytes to the system (durable_file.h). It lives
// alone in its file so that a test build can link its own in its place and end the process
// in the middle of a save, at a write of its choosing.
#include <windows.h>

#include <string>

namespace tk {

// WriteFile of the bytes to the open file `path`; true when it succeeded (`done` bytes).
bool WriteStep(HANDLE file, const std::wstring& path, const char* data, DWORD size, DWORD* done);

}  // namespace tk
