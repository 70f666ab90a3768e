#pragma once
// The steps of a transfer that need no task: what WinINet answered and the files it fills.
// The request itself is toolkit/net/request.h's.
#include <windows.h>

#include <wininet.h>

#include <cstdint>
#include <string>

namespace xl {

// The silence a transfer may keep is engine/transfer_bounds.h's.
constexpr DWORD kConnectTimeoutMs = 15000;

// A response header's text (empty when absent).
std::wstring QueryHeader(HINTERNET request, DWORD which);
// A decimal length, or -1 when absent or malformed.
int64_t ParseLength(const std::wstring& text);
// "bytes first-last/total": first and total (-1 for "*"); false when malformed.
bool ParseContentRange(const std::wstring& text, int64_t* first, int64_t* total);
// Network failures as WinINet codes, also where a WinINet passes socket codes on.
DWORD NetworkError(DWORD error);

bool FileExists(const std::wstring& path);
// The size of a file, -1 for none (or a folder).
int64_t FileSizeOf(const std::wstring& path);
// Creates the folder and any missing parents; a Win32 error code, 0 when it exists.
DWORD EnsureDirectory(std::wstring dir);
std::wstring JoinPath(const std::wstring& dir, const std::wstring& name);
// The first of name, "stem(1).ext", "stem(2).ext"... that is free in the folder.
std::wstring FreeName(const std::wstring& dir, const std::wstring& name);

}  // namespace xl
