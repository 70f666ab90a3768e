#include "app/thesaurus/store.h"

#include <windows.h>

#include <cstring>

#include "toolkit/files.h"
#include "toolkit/handle.h"
#include "toolkit/text.h"

namespace app {

namespace {

const char kReplyKey[] = "回答";
const char kReplySeparator[] = "|:|";

// Calls piece(begin, length) for every line of text[0, size). CR and LF are never trail
// bytes, so searching for LF directly finds the same line ends as stepping by characters.
template <typename Piece>
void ForEachLine(const char* text, size_t size, Piece piece) {
  size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(text + start, '\n', size - start);
    if (!found) {
      piece(text + start, size - start);
      return;
    }
    size_t lf = static_cast<const char*>(found) - text;
    size_t end = (lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
    piece(text + start, end - start);
    start = lf + 1;
  }
}

bool IsHeaderLine(const char* line, size_t length) {
  return length >= 2 && line[0] == '[' && line[length - 1] == ']';
}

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

// The profile functions of some systems write through a read-only file (or report success
// without writing); refuse such a file, and a blank name, before asking them.
bool MayWriteProfile(const std::string& path) {
  if (tk::IsBlank(path)) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  ForEachLine(text.data(), text.size(), [&](const char* line, size_t length) { lines.emplace_back(line, length); });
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

std::vector<std::string> KeywordsOfLines(const std::vector<std::string>& lines) {
  std::vector<std::string> keywords;
  for (const std::string& line : lines)
    if (IsHeaderLine(line.data(), line.size())) keywords.push_back(line.substr(1, line.size() - 2));
  return keywords;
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

std::vector<std::string> ReadKeywordList(const std::string& thesaurusPath) {
  std::vector<std::string> keywords;
  if (tk::IsBlank(thesaurusPath)) return keywords;
  const std::string bytes = tk::ReadWholeFile(thesaurusPath);
  size_t size = bytes.find('\0');
  if (size == std::string::npos) size = bytes.size();
  // A typical entry takes a header line and a reply line of some tens of bytes.
  keywords.reserve(size / 48 + 1);
  ForEachLine(bytes.data(), size, [&](const char* line, size_t length) {
    if (IsHeaderLine(line, length)) keywords.emplace_back(line + 1, length - 2);
  });
  return keywords;
}

std::string ReadReplyValue(const std::string& thesaurusPath, const std::string& storedKeyword) {
  if (tk::IsBlank(thesaurusPath) || tk::IsBlank(storedKeyword)) return {};
  std::string buffer(10240, '\0');
  for (;;) {
    DWORD n = GetPrivateProfileStringA(storedKeyword.c_str(), kReplyKey, "", &buffer[0],
                                       static_cast<DWORD>(buffer.size()), thesaurusPath.c_str());
    // A cut value fills the buffer up to its terminator (less one byte when the cut fell inside
    // a double-byte character); anything shorter is the whole value.
    if (n + 2 < buffer.size() || buffer.size() >= (1u << 30)) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

std::vector<std::string> ReadReplies(const std::string& thesaurusPath, const std::string& storedKeyword) {
  return SplitReplies(ReadReplyValue(thesaurusPath, storedKeyword));
}

bool SaveEntry(const std::string& thesaurusPath, const std::string& typedKeyword,
               const std::vector<std::string>& replies) {
  if (!MayWriteProfile(thesaurusPath)) return false;
  return WritePrivateProfileStringA(EscapeKeyword(typedKeyword).c_str(), kReplyKey, JoinReplies(replies).c_str(),
                                    thesaurusPath.c_str()) != 0;
}

bool DeleteEntry(const std::string& thesaurusPath, const std::string& storedKeyword) {
  if (!MayWriteProfile(thesaurusPath)) return false;
  return WritePrivateProfileStringA(storedKeyword.c_str(), nullptr, nullptr, thesaurusPath.c_str()) != 0;
}

bool WriteWorkingCopy(const std::string& workingCopy, const std::string& bytes) {
  {
    tk::FileHandle f(CreateFileA(workingCopy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    size_t total = 0;
    while (total < bytes.size()) {
      DWORD chunk = static_cast<DWORD>(bytes.size() - total < (1u << 24) ? bytes.size() - total : (1u << 24));
      DWORD done = 0;
      if (!WriteFile(f.get(), bytes.data() + total, chunk, &done, nullptr) || done == 0) return false;
      total += done;
    }
    if (!FlushFileBuffers(f.get())) return false;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(workingCopy.c_str(), GetFileExInfoStandard, &data)) return false;
  return data.nFileSizeHigh == 0 && data.nFileSizeLow == bytes.size();
}

bool ReplaceThesaurusFile(const std::string& workingCopy, const std::string& thesaurus) {
  bool moved = MoveFileExA(workingCopy.c_str(), thesaurus.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  // The profile functions keep recently used files parsed in memory; make them read it afresh.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, thesaurus.c_str());
  return moved;
}

}  // namespace app
