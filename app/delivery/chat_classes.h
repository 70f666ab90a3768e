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

// Entries separated by ";", each "class" or "class@image.exe", blanks around either part
// ignored. Entries without a class are skipped; a value that leaves no entry gives the
// default list.
std::vector<ChatClass> ParseChatClasses(const std::string& value);

// True when a window of the class, owned by a process whose image file is named imageName,
// counts as a chat window. Image names compare as Windows compares file names (ASCII letters
// without regard to case; double-byte characters as they are).
bool IsChatClass(const std::vector<ChatClass>& classes, const std::string& className, const std::string& imageName);

// True when some entry names the class, whatever process it is tied to.
bool NamesChatClass(const std::vector<ChatClass>& classes, const std::string& className);

// The list configured in .\config.ini, read again only when the file has changed.
const std::vector<ChatClass>& ConfiguredChatClasses();

}  // namespace app
