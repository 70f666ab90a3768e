#pragma once
// What keeps a download honest about where its bytes go: the partial file's validator and
// the free space (the origin of redirects is kept by toolkit/net/request.h).
#include <windows.h>

#include <wininet.h>

#include <cstdint>
#include <string>

namespace xl {

// The validator the server gave for its file: its ETag when that is a strong one, else its
// Last-Modified date; empty when it gave neither (such a file cannot be continued safely).
std::wstring ValidatorOf(HINTERNET request);

// The validator saved beside a partial download, and saving or removing it. A partial file
// without a validator is never continued.
std::wstring ReadValidator(const std::wstring& partPath);
bool WriteValidator(const std::wstring& partPath, const std::wstring& validator);
// Removes the partial file and its validator.
void RemovePartial(const std::wstring& partPath);

// Bytes the caller may still write on the volume that holds the folder; -1 when unknown.
int64_t FreeBytesAt(const std::wstring& folder);
// Room kept free beyond a download's own size, so that the system and the installation
// that follows still find some.
constexpr int64_t kFreeSpaceMargin = 1 << 20;

}  // namespace xl
