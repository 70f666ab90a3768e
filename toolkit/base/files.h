#pragma once
// File, INI and system services of the toolkit. Paths are UTF-16, as the system gives and takes
// them; the contents of files (and INI sections, keys and values) are code page 936 bytes.
#include <string>

#include "toolkit/base/handle.h"

namespace tk {

// The whole file's bytes; empty when it is missing or unreadable.
std::string ReadWholeFile(const std::wstring& path);
// The whole file's bytes; true also for a missing file (no bytes), false when the file exists
// but could not be read whole.
bool ReadExistingFile(const std::wstring& path, std::string* bytes);
// The first step of reading a file whole, as ReadExistingFile takes it: Missing (no file, no
// bytes, not a failure), Unreadable, or Open with `file` open for reading and its `size`.
enum class OpenedToRead { Missing, Unreadable, Open };
OpenedToRead OpenToReadWhole(const std::wstring& path, FileHandle* file, size_t* size);
// Reads exactly `size` bytes from where the file stands; false when it could not.
bool ReadExactly(HANDLE file, char* to, size_t size);
// Creates or replaces the file with the bytes; false when it could not be written completely.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
bool DeleteFileAt(const std::wstring& path);
// Removes a folder with its files (read-only ones too) and subfolders, as far as they go.
// Takes the "\\?\" form of a path for folders deeper than MAX_PATH.
void RemoveFolderTree(const std::wstring& folder);
// Fails when the target exists.
bool RenameFile(const std::wstring& from, const std::wstring& to);
// The bytes up to the first zero byte.
std::string BytesToText(const std::string& bytes);

// INI access through our engine (toolkit/base/ini_file.h), one reading of the file per call.
// The whole value; empty when missing, and empty without any lookup when the file, section or
// key is blank (only bytes of code 32 or less).
std::string IniRead(const std::wstring& file, const std::string& section, const std::string& key);
// Writes one key, changing only its line (atomically, see toolkit/base/durable_file.h); false when
// the file could not be written. A value that reads the same already writes nothing.
bool IniWrite(const std::wstring& file, const std::string& section, const std::string& key,
              const std::string& value);
// Deletes a whole section with all its keys.
bool IniDeleteSection(const std::wstring& file, const std::string& section);
// True when the text holds no byte above code 32.
bool IsBlank(const std::string& text);
// True when the path holds no character above code 32.
bool IsBlank(const std::wstring& path);

// Folder of the program file, without trailing backslash; empty when its path does not fit.
std::wstring RunDirectory();
int ScreenWidth();
int ScreenHeight();
// Runs a file (or opens a document or address) with parameters, shown normally.
void ShellOpen(const std::wstring& file, const std::wstring& parameters = {});

}  // namespace tk
