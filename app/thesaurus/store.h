#pragma once
// The thesaurus file: an INI text in code page 936, one section per entry, the section name
// being the stored keyword (CR LF written as backslash n) and the key "回答" holding the
// replies joined by "|:|". Entries are read and written through our INI engine
// (toolkit/base/ini_file.h); the program keeps the file in memory (thesaurus_model.h), the
// functions on paths below read or write it once per call.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Pieces of the text between line ends (CR LF, or LF alone as a thesaurus saved by another
// editor has). An empty piece between two line ends stays, a trailing empty piece after a
// final line end is dropped, an empty text gives no pieces.
std::vector<std::string> SplitLines(const std::string& text);
// Pieces of the text between separators, with the same rules as SplitLines. Double-byte
// characters are stepped over as units, so a trail byte never starts a separator.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator);
// The stored keywords of the thesaurus bytes in file order (the rows of the keyword list):
// the text ends at the first zero byte; each line (ended by CR LF or LF) whose first byte is
// "[" and last byte "]" gives the bytes between them (possibly empty); other lines are skipped.
std::vector<std::string> KeywordsOfBytes(std::string_view bytes);
// The same as views into the bytes.
std::vector<std::string_view> KeywordViewsOfBytes(std::string_view bytes);
// The same for a piece of the text (no end at a zero byte), appended to `keywords` (as views
// into the bytes); returns how many were appended.
size_t AppendKeywords(std::string_view bytes, std::vector<std::string_view>& keywords);

// The replies of a "回答" value: split at "|:|", or the whole value (even empty) as the one reply.
std::vector<std::string> SplitReplies(const std::string& value);
// The "回答" value of the replies: joined by "|:|".
std::string JoinReplies(const std::vector<std::string>& replies);
// Typed keyword -> stored keyword: every CR LF becomes backslash n.
std::string EscapeKeyword(const std::string& typed);
// Stored keyword -> keyword as shown for editing: every backslash n becomes CR LF.
std::string UnescapeKeyword(const std::string& stored);

// The stored keywords of the thesaurus in file order (the rows of the keyword list); nothing
// for an empty path or a missing file. Reads the file once.
std::vector<std::string> ReadKeywordList(const std::wstring& thesaurusPath);
// The whole "回答" value of the entry, however long; empty when the path or the keyword is
// blank, or the entry or key is missing.
std::string ReadReplyValue(const std::wstring& thesaurusPath, const std::string& storedKeyword);
// The replies of the entry (at least one, possibly empty).
std::vector<std::string> ReadReplies(const std::wstring& thesaurusPath, const std::string& storedKeyword);
// Writes the key "回答" of the entry named by the typed keyword; the entry's other keys stay,
// and so does every other byte of the file. False when the file could not be written (blank
// path, read-only or locked file, missing folder, ...); it is then as it was.
bool SaveEntry(const std::wstring& thesaurusPath, const std::string& typedKeyword,
               const std::vector<std::string>& replies);
// Removes the entry with all its keys; false when the file could not be written.
bool DeleteEntry(const std::wstring& thesaurusPath, const std::string& storedKeyword);

// A digest of the content (SHA-256, raw bytes): two files of equal digests hold the same
// bytes, whatever their sizes and times say. Empty when the system could not make one.
std::string ContentDigest(std::string_view bytes);

// Creates or replaces the file with the bytes and flushes it to disk, then reads it back:
// ERROR_SUCCESS only when the file then holds exactly those bytes, else the system's error
// code of the step that failed (ERROR_DISK_FULL for a full disk), ERROR_WRITE_FAULT when the
// file reads back otherwise.
DWORD WriteWorkingCopy(const std::wstring& workingCopy, const std::string& bytes);
// Whether an error of WriteWorkingCopy means a full disk.
bool IsDiskFull(DWORD error);
// Puts the working copy in the thesaurus's place in one step (the thesaurus is either the
// old or the new file at every moment). False when the move failed; both files are then as
// they were.
bool ReplaceThesaurusFile(const std::wstring& workingCopy, const std::wstring& thesaurus);

}  // namespace app
