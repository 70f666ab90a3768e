#pragma once
// Checks applied to what the update server sends before any of it touches the machine.
#include <string>

namespace updater {

// A plain file name (tk::IsPlainFileName) in code page 936 text.
bool IsPlainFileName(const std::string& name);

// The address to open for a "/Url=" value: "http://" + value when the value is a host name
// with an optional port and query (letters, digits, "-._~" in the host; ":" and digits for the
// port; "?" or "#" then letters, digits and "-._~:?=&%#"); empty (open nothing) otherwise.
std::string WebAddressToOpen(const std::string& urlValue);

// The clean-up script's text: five lines, each led by two spaces, CR LF between them and
// none after the last; it waits a second, deletes `directory` + `packageName`, then itself
// (`directory` + "tem.vbs"). `directory` ends with a backslash. Quotes are doubled.
std::wstring CleanupScriptText(const std::wstring& directory, const std::wstring& packageName);

// Writes `directory` + "tem.vbs" with CleanupScriptText in tk::CleanupScriptBytes form
// (replacing a hidden copy left from an earlier run) and makes it hidden. Returns the
// script's path, empty when it was not written.
std::wstring WriteCleanupScript(const std::wstring& directory, const std::wstring& packageName);

// True for exactly 64 hexadecimal digits (either case).
bool IsSha256Text(const std::string& text);

// The SHA-256 of the file's bytes as 64 lower-case hex digits, read in pieces; empty when the
// file cannot be read.
std::string FileSha256(const std::wstring& path);

// True when the file's SHA-256 equals `expectedHex` (64 hex digits, either case).
bool FileMatchesSha256(const std::wstring& path, const std::string& expectedHex);

}  // namespace updater
