#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace app {

// What an earlier update left in the program folder, removed at start-up: the updater's
// staging folders, then the clean-up script tem.vbs and the package it names with that
// package's partial download (the script host may be missing, so it may never have run).
// A partial download without a finished update is kept: the next update continues it.
// True when a staging folder is still there (held by an updater, or a file in it in use).
// A start by the updater (`startedByUpdater`, tk::StartedByUpdater) takes only the staging
// folders: the script and its package are that updater's to clean up.
bool RemoveUpdateLeftovers(const std::wstring& runDirectory, bool startedByUpdater);

// The staging folder of the installation that started this program: the updater holds it
// until this program's window is up (at most the time it gives a new release), then lets go
// of it, and the old program's file in it stays in use until that program has ended. Tries
// again every `pollMs` until no staging folder is left or `boundMs` have passed (what is
// left then, a later start removes); true when none is left.
bool RemoveStagingFoldersOnceFree(const std::wstring& runDirectory, DWORD boundMs, DWORD pollMs);
// The same on a thread of its own, bounded by kHeldStagingBoundMs.
constexpr DWORD kHeldStagingBoundMs = 60000;
void StartRemovingHeldStaging(const std::wstring& runDirectory);

// The files a clean-up script deletes that lie directly in `directory` (which ends with a
// backslash), other than the script itself; the script's own quoting undone.
std::vector<std::wstring> FilesNamedByCleanupScript(const std::wstring& scriptText, const std::wstring& directory);

}  // namespace app
