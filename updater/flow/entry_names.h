#pragma once
// The rules an entry name of the update package must meet before anything is written for it.
#include <string>
#include <vector>

namespace updater {

// Both "/" and "\\" separate the parts of an entry name.
inline bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The non-empty parts of an entry name.
std::vector<std::wstring> Components(const std::wstring& name);

// Entry names that could reach outside the target folder or a device: absolute, drive,
// UNC or "\\?\" names, "..", colons, device names (tk::IsDeviceName), components ending in a
// dot or a blank. Both "/" and "\" separate.
bool IsSafeEntryName(const std::wstring& name);

}  // namespace updater
