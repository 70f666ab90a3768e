#pragma once
#include <string>
#include <vector>

namespace app {

// What an earlier update left in the program folder, removed at start-up: the updater's
// staging folders, then the clean-up script tem.vbs and the package it names with that
// package's partial download (the script host may be missing, so it may never have run).
// A partial download without a finished update is kept: the next update continues it.
void RemoveUpdateLeftovers(const std::wstring& runDirectory);

// The files a clean-up script deletes that lie directly in `directory` (which ends with a
// backslash), other than the script itself; the script's own quoting undone.
std::vector<std::wstring> FilesNamedByCleanupScript(const std::wstring& scriptText, const std::wstring& directory);

}  // namespace app
