#pragma once
// Names of the files an update puts into the program folder besides the package itself: the
// program removes what an earlier update left (app/maintenance), the updater and the download
// engine make them.

#include <string>

#define TK_WIDE_TEXT_(text) L##text
#define TK_WIDE_TEXT(text) TK_WIDE_TEXT_(text)
#define TK_STAGING_PREFIX ".update-staging-"
#define TK_PARTIAL_SUFFIX ".part"
#define TK_VALIDATOR_SUFFIX ".part.validator"

namespace tk {

// The clean-up script that deletes the package once the updater has ended.
#define TK_CLEANUP_SCRIPT_NAME "tem.vbs"
inline constexpr char kCleanupScriptName[] = TK_CLEANUP_SCRIPT_NAME;
inline constexpr wchar_t kCleanupScriptNameWide[] = TK_WIDE_TEXT(TK_CLEANUP_SCRIPT_NAME);
// The script file's bytes: UTF-16LE after a byte-order mark, which the script host reads the
// same on every system (the paths in it may hold letters of any language).
std::string CleanupScriptBytes(const std::wstring& text);
// The text of a script file: UTF-16LE after the mark; a file without it (written by earlier
// versions) is code page 936.
std::wstring CleanupScriptTextOf(const std::string& bytes);
// The argument the updater starts a new release with. Its clean-up script is still to be
// written and run then (it deletes the package a second after the updater has ended), so
// that start leaves the script and the package alone: removed at once, they would be missing
// when the script host deletes them, and it would say so in a box. A later start removes
// what the script did not.
inline constexpr wchar_t kStartedByUpdaterArgument[] = L"/updated";
// Whether a command line (GetCommandLineW's) holds that argument after the program's name.
bool StartedByUpdater(const wchar_t* commandLine);
// Hidden folders in which the updater stages the package's entries ("<prefix><number>").
inline constexpr char kStagingPrefix[] = TK_STAGING_PREFIX;
inline constexpr wchar_t kStagingPrefixWide[] = TK_WIDE_TEXT(TK_STAGING_PREFIX);
// A download in progress, beside its final name, and the server's validator (ETag or
// Last-Modified) of the file it is part of.
inline constexpr char kPartialSuffix[] = TK_PARTIAL_SUFFIX;
inline constexpr wchar_t kPartialSuffixWide[] = TK_WIDE_TEXT(TK_PARTIAL_SUFFIX);
inline constexpr char kValidatorSuffix[] = TK_VALIDATOR_SUFFIX;
inline constexpr wchar_t kValidatorSuffixWide[] = TK_WIDE_TEXT(TK_VALIDATOR_SUFFIX);

// The hidden folder in the program folder into which the package is downloaded, under a name
// of its own that no file of the program folder has: "package-<16 hex digits>.zip", the
// digits made from the package's address, so that a download cut short is continued from
// the same address (and only while the server's validator still matches).
inline constexpr wchar_t kDownloadFolderWide[] = L".update-download";
inline constexpr char kDownloadFolder[] = ".update-download";
std::string DownloadNameOf(const std::string& packageUrl);

// Settles the staging folders in `folder` (a full path ending with a backslash, the "\\?\"
// form for deep ones) that no updater is using: an installation cut short is taken back or,
// once committed, finished; then the folder goes with whatever it held. True when a staging
// folder is still there afterwards (an updater holds it, or a file in it is in use).
bool RemoveStagingFolders(const std::wstring& folder);

}  // namespace tk
