#include "app/delivery/chat_classes.h"

#include <windows.h>

#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

// Code page 936 text is walked a character at a time: a trail byte may equal '@' or '\'.
size_t CharAt(const std::string& text, size_t i) { return tk::CharLength936(text.data(), text.size(), i); }
bool IsChar(const std::string& text, size_t i, size_t length, const char* c) {
  return CharAt(text, i) == length && text.compare(i, length, c) == 0;
}

bool IsSeparator(const std::string& t, size_t i) {
  return IsChar(t, i, 1, ";") || IsChar(t, i, 1, ",") || IsChar(t, i, 2, "；") || IsChar(t, i, 2, "，");
}
bool IsAtSign(const std::string& t, size_t i) { return IsChar(t, i, 1, "@") || IsChar(t, i, 2, "＠"); }
bool IsBlank(const std::string& t, size_t i) {
  return IsChar(t, i, 1, " ") || IsChar(t, i, 1, "\t") || IsChar(t, i, 2, "　");
}

std::string Trimmed(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text, first)) first += CharAt(text, first);
  size_t end = first;
  for (size_t i = first; i < text.size(); i += CharAt(text, i))
    if (!IsBlank(text, i)) end = i + CharAt(text, i);
  return text.substr(first, end - first);
}

// The file name of an image given by name or by full path, quotes around it removed; empty
// when nothing is left of it.
std::string ImageFileName(std::string image) {
  if (image.size() >= 2 && image.front() == '"' && image.back() == '"') image = Trimmed(image.substr(1, image.size() - 2));
  size_t name = 0;
  for (size_t i = 0; i < image.size(); i += CharAt(image, i))
    if (IsChar(image, i, 1, "\\") || IsChar(image, i, 1, "/")) name = i + 1;
  return image.substr(name);
}

bool FitsAFileName(const std::string& name) {
  for (size_t i = 0; i < name.size(); i += CharAt(name, i)) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (CharAt(name, i) == 1 && (c < 32 || std::string("<>:\"|?*").find(static_cast<char>(c)) != std::string::npos))
      return false;
  }
  return true;
}

constexpr size_t kLongestClassName = 255;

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

std::vector<std::string>& Problems() {
  static std::vector<std::string> problems;
  return problems;
}

}  // namespace

std::vector<ChatClass> ParseChatClasses(const std::string& value, std::vector<std::string>* unreadable) {
  std::vector<ChatClass> classes;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = start, at = std::string::npos;
    for (; end < value.size() && !IsSeparator(value, end); end += CharAt(value, end))
      if (at == std::string::npos && IsAtSign(value, end)) at = end;
    const std::string written = Trimmed(value.substr(start, end - start));
    const size_t atLength = at == std::string::npos ? 0 : CharAt(value, at);
    const std::string image =
        at == std::string::npos ? std::string() : Trimmed(value.substr(at + atLength, end - at - atLength));
    ChatClass entry{Trimmed(value.substr(start, (at == std::string::npos ? end : at) - start)), ImageFileName(image)};
    const bool readable = !entry.className.empty() && entry.className.size() <= kLongestClassName &&
                          (image.empty() || !entry.imageName.empty()) && FitsAFileName(entry.imageName);
    if (readable) classes.push_back(entry);
    else if (!written.empty() && unreadable) unreadable->push_back(written);
    start = end + (end < value.size() ? CharAt(value, end) : 1);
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
  std::vector<std::string>& problems = Problems();
  static FILETIME seenWrite = {};
  static DWORD seenSize = 0;
  static bool seenMissing = false, read = false;
  static const std::wstring config = ConfigFile();
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  const bool missing = !GetFileAttributesExW(config.c_str(), GetFileExInfoStandard, &data);
  if (read && missing == seenMissing &&
      (missing || (CompareFileTime(&data.ftLastWriteTime, &seenWrite) == 0 && data.nFileSizeLow == seenSize)))
    return classes;
  read = true;
  seenMissing = missing;
  seenWrite = data.ftLastWriteTime;
  seenSize = data.nFileSizeLow;
  problems.clear();
  classes = ParseChatClasses(missing ? std::string() : StoredChatWindowClasses(), &problems);
  return classes;
}

const std::vector<std::string>& ConfiguredChatClassProblems() {
  ConfiguredChatClasses();
  return Problems();
}

}  // namespace app
