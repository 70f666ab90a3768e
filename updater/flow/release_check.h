#pragma once
// The way back from a bad release: after the installation, the new program must carry the
// announced version and show its main window before the old binaries are removed.
#include <windows.h>

#include <string>

namespace updater {

// How long the new program has to show its main window after it was started.
constexpr DWORD kNewReleaseStartMs = 30000;

enum class ReleaseStart {
  Up,          // its main window came: the release works
  WrongVersion,  // its file version is not the announced one
  NotStarted,  // it could not be started at all
  Ended,       // it ended before a window came
  TimedOut,    // no window within the bound (it was ended)
};

// Checks `exe`'s version against `announced` (dotted numbers, compared as numbers), starts it
// in `folder` and waits up to `boundMs` for a form window of its process (shown or hidden: the
// program hides its main window while no chat window is in sight). A program that makes none
// is ended.
ReleaseStart ProveNewRelease(const std::wstring& exe, const std::wstring& folder, const std::string& announced,
                             DWORD boundMs);

// Starts the program `exe` in `folder` without waiting for it; false when it cannot start.
bool StartProgram(const std::wstring& exe, const std::wstring& folder);

// The update log's words for a release that did not prove itself.
std::string ReleaseFailureText(ReleaseStart start);

}  // namespace updater
