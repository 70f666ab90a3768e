#include "app/thesaurus/store.h"

#include <windows.h>

#include <cstring>

#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/ini_file.h"
#include "toolkit/base/text.h"
#include "toolkit/net/crypto.h"

namespace app {

namespace {

const char kReplySeparator[] = "|:|";

// Every occurrence of `from` that starts at a character boundary replaced by `to`.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  size_t size = text.size();
  for (size_t i = 0; i < size;) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      size_t unit = tk::CharLength936(p, size, i);
      out.append(p + i, unit);
      i += unit;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) lf = text.size();
    size_t end = (lf > start && lf < text.size() && text[lf - 1] == '\r') ? lf - 1 : lf;
    lines.emplace_back(text, start, end - start);
    start = lf + 1;
  }
  return lines;
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  const char* p = text.data();
  size_t size = text.size(), start = 0;
  for (size_t i = 0; i < size;) {
    if (text.compare(i, separator.size(), separator) == 0) {
      pieces.emplace_back(p + start, i - start);
      i += separator.size();
      start = i;
    } else {
      i += tk::CharLength936(p, size, i);
    }
  }
  if (start < size) pieces.emplace_back(p + start, size - start);
  return pieces;
}

size_t AppendKeywords(std::string_view bytes, std::vector<std::string_view>& keywords) {
  const size_t before = keywords.size();
  const char* text = bytes.data();
  const size_t size = bytes.size();
  size_t start = 0;
  // CR and LF are never trail bytes, so searching for LF finds the line ends directly.
  while (start < size) {
    const void* found = std::memchr(text + start, '\n', size - start);
    size_t lf = found ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
    size_t end = (found && lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
    if (end - start >= 2 && text[start] == '[' && text[end - 1] == ']') keywords.emplace_back(text + start + 1, end - start - 2);
    start = lf + 1;
  }
  return keywords.size() - before;
}

std::vector<std::string_view> KeywordViewsOfBytes(std::string_view bytes) {
  std::vector<std::string_view> keywords;
  size_t size = bytes.find('\0');
  if (size == std::string_view::npos) size = bytes.size();
  // A typical entry takes a header line and a reply line of some tens of bytes.
  keywords.reserve(size / 48 + 1);
  // A byte-order mark before the first line is not part of it (as the profile functions read).
  const size_t mark = tk::Utf8MarkLength(bytes.substr(0, size));
  AppendKeywords(bytes.substr(mark, size - mark), keywords);
  return keywords;
}

std::vector<std::string> KeywordsOfBytes(std::string_view bytes) {
  const std::vector<std::string_view> views = KeywordViewsOfBytes(bytes);
  return {views.begin(), views.end()};
}

std::vector<std::string> SplitReplies(const std::string& value) {
  if (value.find(kReplySeparator) == std::string::npos) return {value};
  return SplitText(value, kReplySeparator);
}

std::string JoinReplies(const std::vector<std::string>& replies) {
  std::string value;
  for (size_t i = 0; i < replies.size(); ++i) {
    if (i) value += kReplySeparator;
    value += replies[i];
  }
  return value;
}

std::string EscapeKeyword(const std::string& typed) { return ReplaceAll(typed, "\r\n", "\\n"); }

std::string UnescapeKeyword(const std::string& stored) { return ReplaceAll(stored, "\\n", "\r\n"); }

std::vector<std::string> ReadKeywordList(const std::wstring& thesaurusPath) {
  if (tk::IsBlank(thesaurusPath)) return {};
  return KeywordsOfBytes(tk::ReadWholeFile(thesaurusPath));
}

std::string ReadReplyValue(const std::wstring& thesaurusPath, const std::string& storedKeyword) {
  Thesaurus thesaurus;
  thesaurus.Load(thesaurusPath);
  return thesaurus.ReplyValue(storedKeyword);
}

std::vector<std::string> ReadReplies(const std::wstring& thesaurusPath, const std::string& storedKeyword) {
  return SplitReplies(ReadReplyValue(thesaurusPath, storedKeyword));
}

bool SaveEntry(const std::wstring& thesaurusPath, const std::string& typedKeyword,
               const std::vector<std::string>& replies) {
  Thesaurus thesaurus;
  thesaurus.Load(thesaurusPath);
  return static_cast<bool>(thesaurus.SaveEntry(typedKeyword, replies, nullptr));
}

bool DeleteEntry(const std::wstring& thesaurusPath, const std::string& storedKeyword) {
  Thesaurus thesaurus;
  thesaurus.Load(thesaurusPath);
  return static_cast<bool>(thesaurus.DeleteEntry(storedKeyword, nullptr));
}

std::string ContentDigest(std::string_view bytes) {
  tk::Sha256 digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.FinishBytes();
}

DWORD WriteWorkingCopy(const std::wstring& workingCopy, const std::string& bytes) {
  if (DWORD error = tk::WriteFileDurably(workingCopy, bytes)) return error;
  // Proven whole only by what the disk gives back: length and content.
  std::string back;
  if (!tk::ReadExistingFile(workingCopy, &back)) return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
  return back == bytes ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

bool ReplaceThesaurusFile(const std::wstring& workingCopy, const std::wstring& thesaurus) {
  return tk::ReplaceInOneStep(workingCopy, thesaurus);
}

}  // namespace app
