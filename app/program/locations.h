#pragma once
// Where the program's files are, whatever the current folder: the program's own files beside
// the executable, the user's files (config.ini, data\) there too when that folder is
// writable (the portable layout), else in the user's %APPDATA%\Repliqo. Paths are code page
// 936 byte strings.
#include <string>

namespace app {

// The executable's folder, without trailing backslash.
const std::string& ProgramFolder();
// The folder that holds config.ini, bin\config.ini and data\: the program folder or the
// per-user folder, decided at the first call. The per-user folder gets the program folder's
// config.ini and data\ when it has none yet.
const std::string& UserFilesFolder();
// True when the user's files live in the per-user folder (the program folder is not writable).
bool UserFilesArePerUser();

// <program folder>\relative, e.g. "res\\cursor.cur".
std::string ProgramFile(const std::string& relative);
// <user files folder>\relative, e.g. "data\\Thesaurus.db".
std::string UserFile(const std::string& relative);
// The thesaurus where config.ini names none, relative to the user files folder.
inline constexpr char kDefaultThesaurus[] = "data\\Thesaurus.db";
// The folder of the program folder that holds the sample user files, laid out as the user
// files folder is ("defaults\config.ini", "defaults\data\Thesaurus.db").
inline constexpr char kDefaultsFolder[] = "defaults";

// Gives every user file that is missing its sample: the copy in the program folder's
// defaults\ where there is one, else the copy built into the program. Files that exist are
// never touched. True when a file had to come from the built-in copies, that is when the
// program was started without its folder (from inside the zip, or copied alone).
bool PrepareUserFiles();

// A path as config.ini holds it (normally ".\data\Thesaurus.db"): a relative one is taken
// from the user files folder, a rooted one as it stands; blank stays blank.
std::string ResolveUserPath(const std::string& configured);

}  // namespace app
