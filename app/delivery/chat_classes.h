#pragma once
// Which windows count as a chat window: a list of window classes, each optionally tied to the
// image name of the process that owns the window. Texts are code page 936 byte strings.
#include <string>
#include <vector>

namespace app {

// The list used when the key is absent or names no class: the older messenger's class in any
// process, and the newer one's Chromium class only in its own process.
inline constexpr const char* kDefaultChatClasses = "TXGuiFoundation; Chrome_WidgetWin_1@QQ.exe";

struct ChatClass {
  std::string className;  // compared exactly, case and all
  std::string imageName;  // file name of the owning process's image; empty: any process
  bool operator==(const ChatClass& o) const { return className == o.className && imageName == o.imageName; }
};

// Entries separated by ";" or "," (or their full-width forms "；" "，"), each "class" or
// "class@image.exe" ("＠" too), blanks around either part ignored. The image may be given as a
// full path (quoted or not): its file name counts. Entries that cannot be read (no class,
// no file name after a path, characters no file name holds, a class longer than the system's
// 256) are skipped and, when `unreadable` is given, added to it as written; a value that
// leaves no entry gives the default list.
std::vector<ChatClass> ParseChatClasses(const std::string& value, std::vector<std::string>* unreadable = nullptr);

// True when a window of the class, owned by a process whose image file is named imageName,
// counts as a chat window. Image names compare as Windows compares file names (ASCII letters
// without regard to case; double-byte characters as they are).
bool IsChatClass(const std::vector<ChatClass>& classes, const std::string& className, const std::string& imageName);

// True when some entry names the class, whatever process it is tied to.
bool NamesChatClass(const std::vector<ChatClass>& classes, const std::string& className);

// The list configured in .\config.ini, read again only when the file has changed.
const std::vector<ChatClass>& ConfiguredChatClasses();
// The entries of the configured list that could not be read.
const std::vector<std::string>& ConfiguredChatClassProblems();

}  // namespace app
