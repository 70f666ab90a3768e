#pragma once
// Dotted version numbers ("1.2.10") as the update files and the version resources write them.
#include <string>
#include <vector>

namespace tk {

// The numbers of a dotted version: one to eight groups of one to nine decimal digits. False
// for anything else (empty, letters, blanks, empty groups).
bool ParseVersion(const std::string& text, std::vector<unsigned long>* numbers);

// Negative, zero or positive as `a` is older than, equal to or newer than `b`, group by group
// as numbers; missing trailing groups count as 0 ("1.1" equals "1.1.0.0", "1.10" is newer
// than "1.9").
int CompareVersions(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b);

// The file version of an executable or library from its version resource, as
// "major.minor.build.revision"; empty when it has none (or the file cannot be read).
std::string FileVersionOf(const std::wstring& path);
// The file version of the running program's executable.
std::string ProgramFileVersion();

}  // namespace tk
