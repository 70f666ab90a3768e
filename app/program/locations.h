#pragma once
// Where the program's files are, whatever the current folder: the program's own files beside
// the executable, the user's files (config.ini, data\) there too when that folder is
// writable (the portable layout), else in the user's %APPDATA%\Repliqo. Paths are UTF-16 from
// the system's answer on, so any folder name works on any system.
#include <string>

namespace app {

// The executable's folder, without trailing backslash.
const std::wstring& ProgramFolder();
// The folder that holds config.ini, bin\config.ini and data\: the program folder or the
// per-user folder, decided at the first call. The per-user folder gets the program folder's
// config.ini and data\ when it has none yet.
const std::wstring& UserFilesFolder();
// True when the user's files live in the per-user folder (the program folder is not writable).
bool UserFilesArePerUser();

// <program folder>\relative, e.g. "res\\cursor.cur".
std::wstring ProgramFile(const std::wstring& relative);
// <user files folder>\relative, e.g. "data\\Thesaurus.db".
std::wstring UserFile(const std::wstring& relative);
// The thesaurus where config.ini names none (code page 936 text, as config.ini holds paths).
inline constexpr char kDefaultThesaurus[] = "data\\Thesaurus.db";
// The folder of the program folder that holds the sample user files, laid out as the user
// files folder is ("defaults\config.ini", "defaults\data\Thesaurus.db").
inline constexpr wchar_t kDefaultsFolder[] = L"defaults";

// Gives every user file that is missing its sample: the copy in the program folder's
// defaults\ where there is one, else the copy built into the program. Files that exist are
// never touched. True when a file had to come from the built-in copies, that is when the
// program was started without its folder (from inside the zip, or copied alone).
bool PrepareUserFiles();

// A path as config.ini holds it (normally ".\data\Thesaurus.db", code page 936 text like the
// rest of the file): a relative one is taken from the user files folder, a rooted one as it
// stands; blank stays blank.
std::wstring ResolveUserPath(const std::string& configured);

}  // namespace app
