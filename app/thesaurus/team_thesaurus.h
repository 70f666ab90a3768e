#pragma once
// A team's shared thesaurus: one file that a whole team reads, on a network share or on any
// web server (http:// or https://). It is checked at start-up and every 10 minutes, with the
// validators of the last copy (If-None-Match, If-Modified-Since; a file's size and time), at
// most 20 MB and within a bounded time, on a worker thread. The last good copy is kept in the
// user's data folder and shown read-only beside the personal thesaurus; a failed check keeps
// it. Nothing here ever writes the personal thesaurus.
#include <windows.h>

#include <string>

#include "toolkit/ui/form.h"

namespace app {

inline constexpr size_t kTeamThesaurusLimit = 20u << 20;
inline constexpr UINT kTeamCheckPeriodMs = 10 * 60 * 1000;
inline constexpr DWORD kTeamCheckTimeMs = 60 * 1000;  // one whole check, however slow the server

// What identifies the copy held: the server's ETag and Last-Modified, or a file's size and time.
struct TeamValidators {
  std::string etag, lastModified;
};

enum class TeamOutcome { Updated, Unchanged, Failed };
struct TeamCheck {
  TeamOutcome outcome = TeamOutcome::Failed;
  std::string bytes;          // Updated: the thesaurus, code page 936
  TeamValidators validators;  // Updated: those of the new copy
  std::string failure;        // Failed: why, in a few words for the status line
};

bool IsWebAddress(const std::string& address);
// One check of the address against the copy the validators describe. Blocks for up to
// kTeamCheckTimeMs: call it on a worker thread.
TeamCheck CheckTeamThesaurus(const std::string& address, const TeamValidators& known);

// The last good copy and what it was fetched from, in the user's data folder.
struct TeamCopy {
  std::wstring copyPath, statePath;
};
TeamCopy TeamCopyIn(const std::wstring& dataFolder);
// Whether the copy is there and came from this address.
bool HoldsCopyOf(const TeamCopy& copy, const std::string& address);
// The validators of the copy when it came from this address (none otherwise, or without a copy).
TeamValidators KnownValidators(const TeamCopy& copy, const std::string& address);
// Writes the copy of an Updated check (in one step) and then its validators; false when it
// could not be written (the copy held before stays).
bool KeepTeamCopy(const TeamCopy& copy, const std::string& address, const TeamCheck& check);

// The status line after a check: `entries` are the copy's now shown, `at` the time ("14:20").
std::string TeamStatusText(const TeamCheck& check, bool haveCopy, size_t entries, const std::string& at);

// The main window's part: the copy shown at start-up and checked at once, then every 10
// minutes (kTeamCheckTimer); results are posted back to the window.
void StartTeamThesaurus(tk::Form& main);
void TeamCheckTick(tk::Form& main);
// The address in config.ini may have changed (the settings window closed): a new one is
// checked at once, none removes the team's rows.
void TeamAddressMayHaveChanged(tk::Form& main);

}  // namespace app
