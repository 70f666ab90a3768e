#include "app/delivery/chat_classes.h"

#include <windows.h>

#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text, size_t first, size_t last) {
  while (first < last && IsBlankByte(text[first])) ++first;
  while (last > first && IsBlankByte(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal as file names: ASCII letters fold, the two bytes of a code page 936 character are
// compared as they are (a trail byte may look like a letter).
bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (tk::CharLength936(a.data(), a.size(), i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<ChatClass> ParseChatClasses(const std::string& value) {
  std::vector<ChatClass> classes;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    size_t at = value.find('@', start);
    if (at == std::string::npos || at > end) at = end;
    ChatClass entry{Trimmed(value, start, at), at < end ? Trimmed(value, at + 1, end) : std::string()};
    if (!entry.className.empty()) classes.push_back(entry);
    start = end + 1;
  }
  if (classes.empty() && value != kDefaultChatClasses) return ParseChatClasses(kDefaultChatClasses);
  return classes;
}

bool IsChatClass(const std::vector<ChatClass>& classes, const std::string& className, const std::string& imageName) {
  for (const ChatClass& c : classes) {
    if (c.className != className) continue;
    if (c.imageName.empty() || SameFileName(c.imageName, imageName)) return true;
  }
  return false;
}

bool NamesChatClass(const std::vector<ChatClass>& classes, const std::string& className) {
  for (const ChatClass& c : classes)
    if (c.className == className) return true;
  return false;
}

const std::vector<ChatClass>& ConfiguredChatClasses() {
  // The probe asks ten times a second: look at the file's time stamp, not at its contents.
  static std::vector<ChatClass> classes = ParseChatClasses("");
  static FILETIME seenWrite = {};
  static DWORD seenSize = 0;
  static bool seenMissing = false, read = false;
  static const std::string config = ConfigFile();
  static const std::wstring configWide = tk::WideFrom936(config);
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  const bool missing = !GetFileAttributesExW(configWide.c_str(), GetFileExInfoStandard, &data);
  if (read && missing == seenMissing &&
      (missing || (CompareFileTime(&data.ftLastWriteTime, &seenWrite) == 0 && data.nFileSizeLow == seenSize)))
    return classes;
  read = true;
  seenMissing = missing;
  seenWrite = data.ftLastWriteTime;
  seenSize = data.nFileSizeLow;
  classes = ParseChatClasses(missing ? std::string() : StoredChatWindowClasses());
  return classes;
}

}  // namespace app
