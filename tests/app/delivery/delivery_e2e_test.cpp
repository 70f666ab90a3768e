// Sending replies from the installed program into the test chat window, and the main window
// following the chat window, driven from outside as a user would.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "app/delivery/delivery.h"
#include "app/program/main_window_ids.h"
#include "app/program/stored_settings.h"
#include "tests/chatwin/chatwin_client.h"
#include "tests/driver/driver.h"
#include "tests/support/answer_watch.h"
#include "tests/support/clock.h"
#include "tests/support/mixed_text.h"

namespace {

using app::kAddReplyButton;
using app::kDeleteReplyButton;
using app::kEditReplyButton;
using app::kKeywordList;
using app::kReplyList;
using app::kSaveEntryButton;
constexpr char kSection[] = "系统配置";  // as users' config.ini files hold it
constexpr char kReply[] = "您好 hello，欢迎！";  // 18 bytes: Chinese, ASCII and full-width marks
constexpr char kNoChatWindow[] = "目前没有可聊天的窗口哦~";

struct Key {
  UINT message;
  WPARAM wParam;
  bool operator==(const Key& o) const { return message == o.message && wParam == o.wParam; }
};
std::ostream& operator<<(std::ostream& out, const Key& k) { return out << "{" << k.message << ", " << k.wParam << "}"; }

std::vector<Key> Keys(const std::vector<chatwin::Received>& received) {
  std::vector<Key> out;
  for (const auto& r : received) out.push_back({r.message, r.wParam});
  return out;
}

// The WM_CHAR messages an ANSI window receives for the text: its characters in the system's
// code page (on a code page 936 system the text's own bytes; code_page_e2e_test checks them
// against the system's conversion on systems of other code pages).
std::vector<Key> Chars(const std::string& text) {
  std::vector<Key> out;
  for (unsigned char b : app::AnsiWindowBytes(text)) out.push_back({WM_CHAR, b});
  return out;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The WM_CHAR messages a Unicode window receives for the text: its UTF-16 units.
std::vector<Key> Units(const std::string& bytes) {
  std::vector<Key> out;
  for (WPARAM unit : app::CharacterUnits(bytes, true)) out.push_back({WM_CHAR, unit});
  return out;
}

const std::vector<Key> kEnter = {{WM_KEYDOWN, 13}};
const std::vector<Key> kCtrlEnter = {{WM_KEYDOWN, 17}, {WM_KEYDOWN, 13}, {WM_KEYUP, 17}, {WM_KEYUP, 13}};

// The send modes as config.ini holds them; null leaves a key out.
struct Modes {
  const char* set;
  const char* hotkey;
  const char* form = "0";
};

std::string Describe(const Modes& m) {
  auto value = [](const char* v) { return v ? std::string("\"") + v + "\"" : std::string("absent"); };
  return "Set " + value(m.set) + ", Hotkey " + value(m.hotkey) + ", Form " + value(m.form);
}

std::string NewLogPath() {
  static std::atomic<int> logs{0};
  return drv::JoinPath(drv::WorkDir(), "chat-" + std::to_string(++logs) + ".log");
}

// What an installation holds beyond the send modes.
struct Installed {
  std::vector<std::string> replies = {kReply, "第二条"};  // the one keyword's replies
  std::string chatProgram;     // a copy of the test chat window; empty: the test chat window itself
  const char* classes = nullptr;  // the chat-window classes key; null: absent
  std::string programExe;      // a test build of the program put in place of Repliqo.exe
};

// A copy of the test chat window under another file name, in a folder of its own.
std::string ChatCopy(const std::string& name) {
  const std::string folder = drv::JoinPath(drv::WorkDir(), "copy-" + name);
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = drv::JoinPath(folder, name);
  EXPECT_TRUE(CopyFileA(chatwin::Program().c_str(), copy.c_str(), FALSE)) << copy;
  return copy;
}

// An installation with one keyword and its replies, the test chat window (started first, as
// the user's open chat) and the program, its main window moved clear of the centre. Members
// are ended in reverse: the program first, the installation last.
struct Session {
  drv::Installation install;
  chatwin::Process chat;
  drv::App app;
  HWND main = nullptr;
  HWND replies = nullptr;

  void Start(const Modes& modes, const std::string& chatOptions = "", const Installed& setup = {}) {
    ASSERT_TRUE(install.Ok());
    std::string value;
    for (const std::string& reply : setup.replies) value += (value.empty() ? "" : "|:|") + reply;
    ASSERT_TRUE(install.Write("data\\Thesaurus.db", "[问候]\r\n回答=" + value + "\r\n"));
    ASSERT_TRUE(install.Remove("config.ini"));
    install.IniWrite("config.ini", kSection, app::config_keys::kThesaurus, ".\\data\\Thesaurus.db");
    if (modes.set) install.IniWrite("config.ini", kSection, app::config_keys::kSendMode, modes.set);
    if (modes.hotkey) install.IniWrite("config.ini", kSection, app::config_keys::kSendKey, modes.hotkey);
    if (modes.form) install.IniWrite("config.ini", kSection, app::config_keys::kAutoShowHide, modes.form);
    if (setup.classes) install.IniWrite("config.ini", kSection, app::config_keys::kChatClasses, setup.classes);
    if (!setup.programExe.empty()) {
      ASSERT_TRUE(CopyFileA(setup.programExe.c_str(), install.Path("Repliqo.exe").c_str(), FALSE));
    }

    ASSERT_TRUE(chat.Start(NewLogPath(), chatOptions, setup.chatProgram)) << "the test chat window did not start";
    ASSERT_TRUE(app.Start(install));
    main = app.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    // The program opens over the screen centre; the user puts it beside the chat.
    SetWindowPos(main, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - drv::OuterSize(main).cy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(drv::Settle(main));
    replies = drv::Control(main, kReplyList);
    ASSERT_TRUE(drv::SelectRow(drv::Control(main, kKeywordList), 0));
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(replies) == static_cast<int>(setup.replies.size()); }));
    // Long rows are not read back: the program's list box would have to convert them.
    if (setup.replies[0].size() < 256) {
      ASSERT_EQ(drv::ListItem(replies, 0), setup.replies[0]);
    }
  }

  // The user is told that there is no chat window, in the program's own words, and answers.
  void ExpectToldNoChatWindow() {
    drv::MessageBoxInfo box = app.WaitMessageBox();
    ASSERT_TRUE(box) << "the user was not told";
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, kNoChatWindow);
    EXPECT_EQ(box.owner, main);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
  }

  // The received messages once `count` have arrived and a quiet spell has followed: the
  // longest pause of a send is 100 ms, so anything still due would show within it.
  std::vector<Key> ReceivedAfterQuiet(size_t count) {
    EXPECT_TRUE(chat.WaitMessages(count)) << "only " << chat.Count() << " of " << count << " arrived";
    EXPECT_TRUE(drv::Settle(main));
    Sleep(500);
    return Keys(chat.Messages());
  }
};

TEST(Delivery, ManualModeTypesEveryByteOnceAndNothingElse) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"1", "2"}));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  EXPECT_EQ(s.ReceivedAfterQuiet(Chars(kReply).size()), Chars(kReply));
  EXPECT_FALSE(s.app.FindMessageBox());
}

TEST(Delivery, AutomaticModePressesTheChosenSendKeyAfterTheText) {
  struct Case {
    Modes modes;
    std::vector<Key> after;
  } cases[] = {
      {{"2", "1"}, kEnter},
      {{"2", "2"}, kCtrlEnter},
      {{"2", "0"}, {}},
      {{"2", nullptr}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.modes));
    // Under Wine activating through the chat window's thread leaves no foreground window: the program then
    // brings the chat window to the front itself, so that the Ctrl+Enter arrives.
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(c.modes));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    const std::vector<Key> expected = Chars(kReply) + c.after;
    EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
  }
}

TEST(Delivery, NoSendModeSendsNothingAndSaysNothing) {
  const Modes cases[] = {{nullptr, "1"}, {"0", "1"}, {"3", nullptr}};
  for (const Modes& m : cases) {
    SCOPED_TRACE(Describe(m));
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(m));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    EXPECT_FALSE(s.app.FindMessageBox()) << "unexpected message box";
  }
}

TEST(Delivery, WithoutAReplySelectedTheSendKeyStillFollows) {
  struct Case {
    Modes modes;
    std::vector<Key> received;
  } cases[] = {
      {{"2", "1"}, kEnter},
      {{"2", "2"}, kCtrlEnter},
      {{"1", "0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.modes));
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(c.modes));
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(s.replies, LB_SETCURSEL, static_cast<WPARAM>(-1), 0, SMTO_ABORTIFHUNG,
                                    drv::kTimeout, &result));
    ASSERT_EQ(drv::ListSelection(s.replies), -1);
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, -1));
    EXPECT_EQ(s.ReceivedAfterQuiet(c.received.size()), c.received);
    EXPECT_FALSE(s.app.FindMessageBox());
  }
}

TEST(Delivery, WithoutAChatWindowUnderTheCentreTheUserIsTold) {
  {
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}));
    ASSERT_TRUE(s.chat.Ask(chatwin::kAway));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    ASSERT_NO_FATAL_FAILURE(s.ExpectToldNoChatWindow());
    EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    // Back over the centre, the same double-click goes through.
    ASSERT_TRUE(s.chat.Ask(chatwin::kOverCentre));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    EXPECT_EQ(s.ReceivedAfterQuiet(Chars(kReply).size() + 1), Chars(kReply) + kEnter);
  }
}

TEST(Delivery, WithAutoShowHideTheMainWindowFollowsTheChatWindow) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"1", "0", "1"}));
  ASSERT_TRUE(drv::WaitVisible(s.main, true));
  ASSERT_TRUE(s.chat.Ask(chatwin::kAway));
  EXPECT_TRUE(drv::WaitVisible(s.main, false, 5000)) << "still shown without a chat window under the centre";
  ASSERT_TRUE(s.chat.Ask(chatwin::kOverCentre));
  EXPECT_TRUE(drv::WaitVisible(s.main, true, 5000)) << "not shown again with the chat window back";
  // A child of the chat window under the centre: the chat window is still there.
  ASSERT_TRUE(s.chat.Ask(chatwin::kChildUnderCentre));
  ASSERT_TRUE(drv::Settle(s.main));
  Sleep(500);
  EXPECT_TRUE(drv::IsVisible(s.main)) << "hidden with a child of the chat window under the centre";
}

TEST(Delivery, WithoutAutoShowHideTheMainWindowStaysVisible) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"1", "0", "0"}));
  ASSERT_TRUE(s.chat.Ask(chatwin::kAway));
  ASSERT_TRUE(drv::Settle(s.main));
  Sleep(500);  // several periods of the probe timer, were it running
  EXPECT_TRUE(drv::IsVisible(s.main));
}

// During the 300 ms of waits of a Ctrl+Enter send the main window answers, repaints, and its
// probe timer hides it once the chat window has gone: all before the send's last key.
TEST(Delivery, TheMainWindowStaysResponsiveDuringASend) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "2", "1"}));
  ASSERT_TRUE(drv::WaitVisible(s.main, true));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  ASSERT_TRUE(s.chat.WaitMessages(1));

  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutA(s.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, drv::kTimeout, &result));
  const double answered = NowMs();
  InvalidateRect(s.main, nullptr, FALSE);
  RECT dirty;
  ASSERT_TRUE(drv::WaitUntil([&] { return !GetUpdateRect(s.main, &dirty, FALSE); }));
  const double repainted = NowMs();
  ASSERT_TRUE(s.chat.Ask(chatwin::kAway));
  ASSERT_TRUE(drv::WaitVisible(s.main, false));
  const double hidden = NowMs();

  const std::vector<Key> expected = Chars(kReply) + kCtrlEnter;
  ASSERT_TRUE(s.chat.WaitMessages(expected.size()));
  const std::vector<chatwin::Received> received = s.chat.Messages();
  ASSERT_EQ(Keys(received), expected);
  const double lastKey = received.back().ms;
  EXPECT_LT(answered, lastKey);
  EXPECT_LT(repainted, lastKey);
  EXPECT_LT(hidden, lastKey);
}

// ---- one target per send, long replies, own windows, failed posts, chat-window classes ----

POINT ScreenCentre() { return POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2}; }
HWND TopWindowAtCentre() { return GetAncestor(WindowFromPoint(ScreenCentre()), GA_ROOT); }

// The send modes and the key each presses after the text.
struct SendMode {
  const char* name;
  Modes modes;
  std::vector<Key> key;
};
const SendMode kSendModes[] = {
    {"manual", {"1", "0"}, {}},
    {"automatic, Enter", {"2", "1"}, kEnter},
    {"automatic, Ctrl+Enter", {"2", "2"}, kCtrlEnter},
};

// Replies of 511 to 12,000 bytes are typed whole and in order in every send mode, into an ANSI
// and into a Unicode window, and the program keeps running.
TEST(Delivery, LongRepliesAreTypedWholeInOrderInEveryMode) {
  Installed setup;
  setup.replies.clear();
  for (size_t bytes : {511, 512, 513, 4000, 12000})
    setup.replies.push_back(test_text::MixedText(bytes, setup.replies.size()));
  struct Case {
    const SendMode& mode;
    bool unicode;
  } cases[] = {{kSendModes[0], false}, {kSendModes[1], false}, {kSendModes[2], false}, {kSendModes[1], true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode.name) + (c.unicode ? ", Unicode window" : ", ANSI window"));
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(c.mode.modes, c.unicode ? "unicode" : "", setup));
    std::vector<Key> expected;
    for (size_t row = 0; row < setup.replies.size(); ++row) {
      ASSERT_TRUE(drv::DoubleClickRow(s.replies, static_cast<int>(row)));
      const std::string& reply = setup.replies[row];
      expected = expected + (c.unicode ? Units(reply) : Chars(reply)) + c.mode.key;
      ASSERT_TRUE(s.chat.WaitMessages(expected.size(), 30000))
          << "row " << row << ": " << s.chat.Count() << " of " << expected.size() << " arrived";
      Sleep(300);  // the send's last pause and the focus given back, before the next one
      ASSERT_TRUE(s.app.Running()) << "the program ended after row " << row;
    }
    EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
    EXPECT_TRUE(s.app.Running());
    EXPECT_FALSE(s.app.FindMessageBox());
  }
}

// Two chat windows over the centre. The front one is closed, or moved away, in the pause
// before the mode's last step (manual: before the text; Enter: before the key; Ctrl+Enter:
// after the chat window was activated for the keys). Nothing ever reaches the window behind:
// moved, the front one still gets the whole send; closed, the send stops and the user is told.
TEST(Delivery, TheSendStaysWithTheChatWindowFoundAtTheDoubleClick) {
  for (const SendMode& m : kSendModes) {
    for (bool close : {true, false}) {
      SCOPED_TRACE(std::string(m.name) + (close ? ", front window closed" : ", front window moved away"));
      Session s;  // its chat window is the one behind
      ASSERT_NO_FATAL_FAILURE(s.Start(m.modes));
      chatwin::Process front;
      ASSERT_TRUE(front.Start(NewLogPath()));
      ASSERT_EQ(TopWindowAtCentre(), front.Window());

      ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
      // Settled: the send has found its window and waits in its first pause.
      ASSERT_TRUE(drv::Settle(s.main));
      const bool manual = m.key.empty();
      if (!manual) {
        ASSERT_TRUE(front.WaitMessages(Chars(kReply).size()));
        // Ctrl+Enter: the activation comes 200 ms after the text, the keys 100 ms after it.
        if (m.key.size() > 1) Sleep(250 - static_cast<DWORD>(std::min(200.0, NowMs() - front.Messages().back().ms)));
      }
      ASSERT_TRUE(front.Ask(close ? chatwin::kQuit : chatwin::kAway));

      EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{}) << "the window behind received input";
      if (close) {
        drv::MessageBoxInfo box = s.app.WaitMessageBox();
        EXPECT_TRUE(box) << "the user was not told";
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, app::SendStopText({app::SendStop::kWindowGone, 0}));
        EXPECT_EQ(box.owner, s.main);
        if (box) {
          EXPECT_TRUE(drv::Answer(box.box, IDOK));
        }
        EXPECT_EQ(Keys(front.Messages()), manual ? std::vector<Key>{} : Chars(kReply));
      } else {
        const std::vector<Key> whole = Chars(kReply) + m.key;
        EXPECT_TRUE(front.WaitMessages(whole.size()));
        EXPECT_EQ(Keys(front.Messages()), whole);
        EXPECT_FALSE(s.app.FindMessageBox());
      }
      EXPECT_TRUE(s.app.Running());
    }
  }
}

// The main window moved over the screen centre, in front of the chat window, with auto
// show/hide on: the probe looks through it, so it neither hides nor flickers, and a reply
// goes to the chat window beneath.
TEST(Delivery, TheMainWindowOverTheCentreStaysAndTheChatWindowBeneathCounts) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1", "1"}));
  ASSERT_TRUE(drv::WaitVisible(s.main, true));
  const POINT c = ScreenCentre();
  const SIZE size = drv::OuterSize(s.main);
  SetWindowPos(s.main, HWND_TOP, c.x - size.cx / 2, c.y - size.cy / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(drv::Settle(s.main));
  ASSERT_EQ(TopWindowAtCentre(), s.main) << "the main window does not cover the centre";

  int changes = 0;
  bool visible = drv::IsVisible(s.main);
  EXPECT_TRUE(visible);
  for (const ULONGLONG end = GetTickCount64() + 3000; GetTickCount64() < end; Sleep(2)) {
    if (drv::IsVisible(s.main) != visible) {
      visible = !visible;
      ++changes;
    }
  }
  EXPECT_EQ(changes, 0) << "the main window changed its visibility over 3 s";
  EXPECT_TRUE(drv::IsVisible(s.main));

  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  EXPECT_EQ(s.ReceivedAfterQuiet(Chars(kReply).size() + 1), Chars(kReply) + kEnter);
  EXPECT_FALSE(s.app.FindMessageBox());
}

std::string DeliveryVariant(const std::string& relative) {
  return drv::JoinPath(drv::EnvVar("REPLIQO_DELIVERY_VARIANTS"), relative);
}

// Windows refuses posts to a window of higher rights (UIPI) with ERROR_ACCESS_DENIED. Wine has
// no integrity levels, so this is simulated: a test build of the program whose post sink
// refuses, with that error, windows captioned chatwin::kElevatedCaption (see
// refusing_post_sink.cpp); everything above the sink is the shipped program.
TEST(Delivery, APostTheChatWindowRefusesTellsTheUserWhy) {
  Installed setup;
  setup.programExe = DeliveryVariant("refusing\\Repliqo.exe");
  for (const SendMode& m : kSendModes) {
    SCOPED_TRACE(m.name);
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(m.modes, "elevated", setup));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    drv::MessageBoxInfo box = s.app.WaitMessageBox();
    ASSERT_TRUE(box) << "the user was not told";
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, app::SendStopText(app::PostFailure(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(box.owner, s.main);
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    EXPECT_TRUE(s.app.Running());
  }
}

// The newer messenger's Chromium window: its class counts only in a process named QQ.exe, and
// there a child window under the centre stands for its top-level window, which gets the reply
// as UTF-16 characters, and auto show/hide keeps the main window shown. The same window in
// chrome.exe is no chat window.
TEST(Delivery, TheChromiumClassCountsOnlyInTheMessengersProcess) {
  const struct Case {
    const char* image;
    bool counts;
  } cases[] = {{"QQ.exe", true}, {"chrome.exe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    Installed setup;
    setup.chatProgram = ChatCopy(c.image);
    Session s;
    // Where it counts, auto show/hide is on too: the main window must show.
    ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1", c.counts ? "1" : "0"}, "unicode class=Chrome_WidgetWin_1", setup));
    ASSERT_TRUE(s.chat.Ask(chatwin::kChildUnderCentre));
    HWND hit = WindowFromPoint(ScreenCentre());
    ASSERT_NE(hit, s.chat.Window()) << "no child under the centre";
    ASSERT_EQ(GetAncestor(hit, GA_ROOT), s.chat.Window());
    if (c.counts) {
      ASSERT_TRUE(drv::Settle(s.main));
      Sleep(300);  // three probe periods
      ASSERT_TRUE(drv::IsVisible(s.main)) << "auto show/hide hid the main window";
    }
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    if (c.counts) {
      const std::vector<Key> expected = Units(kReply) + kEnter;
      EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
      EXPECT_FALSE(s.app.FindMessageBox());
    } else {
      ASSERT_NO_FATAL_FAILURE(s.ExpectToldNoChatWindow());
      EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    }
  }
}

// The key in config.ini replaces the default list.
TEST(Delivery, TheConfiguredClassesDecideWhatCountsAsAChatWindow) {
  const struct Case {
    const char* classes;
    const char* chatOptions;
    bool counts;
  } cases[] = {
      {"MyChat@chatwin.exe", "class=MyChat", true},
      {" Other ; MyChat ", "class=MyChat", true},
      {"MyChat@other.exe", "class=MyChat", false},
      {"MyChat", "", false},  // the default class is no longer listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classes) + " with " + c.chatOptions);
    Installed setup;
    setup.classes = c.classes;
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}, c.chatOptions, setup));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    if (c.counts) {
      EXPECT_EQ(s.ReceivedAfterQuiet(Chars(kReply).size() + 1), Chars(kReply) + kEnter);
    } else {
      ASSERT_NO_FATAL_FAILURE(s.ExpectToldNoChatWindow());
      EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    }
  }
}

// Lists written with full-width marks or with the messenger's full path count as written;
// entries that cannot be read are named when no chat window is found.
TEST(Delivery, FullWidthMarksAndFullPathsCountAndUnreadableEntriesAreNamed) {
  const struct Case {
    const char* classes;
    bool counts;
    const char* named;  // the unreadable entries as the message names them
  } cases[] = {
      {"Other＠QQ.exe；MyChat＠C:\\Program Files\\Chat\\chatwin.exe", true, nullptr},
      {"Other，  MyChat", true, nullptr},
      {"@chatwin.exe；MyChat@a|b.exe", false, "“@chatwin.exe”、“MyChat@a|b.exe”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classes);
    Installed setup;
    setup.classes = c.classes;
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}, "class=MyChat", setup));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    if (c.counts) {
      EXPECT_EQ(s.ReceivedAfterQuiet(Chars(kReply).size() + 1), Chars(kReply) + kEnter);
      EXPECT_FALSE(s.app.FindMessageBox());
      continue;
    }
    drv::MessageBoxInfo box = s.app.WaitMessageBox();
    ASSERT_TRUE(box) << "the user was not told";
    EXPECT_EQ(box.text.rfind(kNoChatWindow, 0), 0u) << box.text;
    EXPECT_NE(box.text.find(c.named), std::string::npos) << box.text;
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
  }
}

// Rows added, edited and deleted on the main window and not saved yet are typed as they are
// shown, a long edited one whole; saving then writes them as shown.
TEST(Delivery, UnsavedRowsAreTypedAsShown) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"1", "0"}));
  auto answerInput = [&](int button, const std::string& text) {
    ASSERT_TRUE(drv::Click(drv::Control(s.main, button)));
    drv::InputBoxInfo box = s.app.WaitInputBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(drv::TypeInto(box.box, text));
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(s.main));
  };
  const std::string added = "新加的回复", edited = test_text::MixedText(700);
  ASSERT_NO_FATAL_FAILURE(answerInput(kAddReplyButton, added));
  ASSERT_TRUE(drv::SelectRow(s.replies, 0));
  ASSERT_NO_FATAL_FAILURE(answerInput(kEditReplyButton, edited));
  ASSERT_TRUE(drv::SelectRow(s.replies, 1));  // "第二条"
  ASSERT_TRUE(drv::Click(drv::Control(s.main, kDeleteReplyButton)));
  ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(s.replies) == 2; }));

  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 1));
  ASSERT_TRUE(s.chat.WaitMessages(Chars(added).size()));
  Sleep(300);
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  const std::vector<Key> typed = Chars(added) + Chars(edited);
  EXPECT_EQ(s.ReceivedAfterQuiet(typed.size()), typed);
  // Saved as shown, the long row whole.
  ASSERT_TRUE(drv::Click(drv::Control(s.main, kSaveEntryButton)));
  ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(s.replies) == 0; }));
  EXPECT_EQ(s.install.IniRead("data\\Thesaurus.db", "问候", "回答"), edited + "|:|" + added);
  EXPECT_TRUE(s.app.Running());
}

// A second double-click during a long send waits until that send has pressed its key, then
// goes as a message of its own with its own key: at once (still in line behind the first
// double-click), early (the first batch still on its way) and late (deep in the text).
TEST(Delivery, ASecondDoubleClickDuringASendGoesAsAMessageOfItsOwn) {
  Installed setup;
  setup.replies = {test_text::MixedText(20000), kReply};
  const SendMode* modes[] = {&kSendModes[1], &kSendModes[2]};
  for (const SendMode* m : modes) {
    for (DWORD after : {0, 30, 1000}) {
      SCOPED_TRACE(std::string(m->name) + ", second double-click " + std::to_string(after) + " ms into the send");
      Session s;
      ASSERT_NO_FATAL_FAILURE(s.Start(m->modes, "", setup));
      ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
      // 0: at once, the second row's selection and double-click waiting in the main window's
      // queue, in turn, while the first double-click is handled. Else counted from the send's
      // first character.
      if (after) {
        ASSERT_TRUE(s.chat.WaitMessages(1));
        Sleep(after);
      }
      ASSERT_TRUE(drv::DoubleClickRowInTurn(s.replies, 1));
      const std::vector<Key> expected = Chars(setup.replies[0]) + m->key + Chars(kReply) + m->key;
      ASSERT_TRUE(s.chat.WaitMessages(expected.size(), 60000)) << s.chat.Count() << " of " << expected.size();
      EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
      EXPECT_FALSE(s.app.FindMessageBox());
    }
  }
}

// Windows that take their characters slowly behave alike in every code page: run once.
bool OnTheChineseSystem() { return GetACP() == 936; }

// A chat window that takes its characters slowly, or stops for two seconds in the middle,
// still gets the whole text and then its send key, in both automatic modes, every run.
TEST(Delivery, ASlowOrHangingChatWindowGetsItsSendKeyAfterTheWholeText) {
  if (!OnTheChineseSystem()) GTEST_SKIP() << "run on the Chinese system only";
  const struct {
    const char* options;
    size_t bytes;
  } windows[] = {
      {"slow=0.4", 1000}, {"slow=1.2", 1000}, {"hang=2000@300", 1000},
      {"slow=0.4", 20000}, {"slow=1.2", 20000}, {"hang=2000@5000", 20000},
  };
  for (const auto& w : windows) {
    Installed setup;
    setup.replies = {test_text::MixedText(w.bytes)};
    for (const SendMode* m : {&kSendModes[1], &kSendModes[2]}) {
      SCOPED_TRACE(std::string(m->name) + ", " + w.options + ", " + std::to_string(w.bytes) + " bytes");
      Session s;
      ASSERT_NO_FATAL_FAILURE(s.Start(m->modes, w.options, setup));
      ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
      const std::vector<Key> expected = Chars(setup.replies[0]) + m->key;
      ASSERT_TRUE(s.chat.WaitMessages(expected.size(), 90000)) << s.chat.Count() << " of " << expected.size();
      EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
      EXPECT_FALSE(s.app.FindMessageBox()) << "the user was told of a failure";
    }
  }
}

// A 144,000-byte reply: the main window answers all through its send (a send on the window's
// thread would hold it for the whole text) and shows its progress; sent again and stopped with
// Esc half-way, it leaves a part of the text and no send key, and the user is told. How long
// the window takes to answer is bench/delivery's figure: beside the other tests of a parallel
// run on two cores, a window that answers at once still misses a tenth of a second now and then.
TEST(Delivery, ALongSendLeavesTheWindowAnsweringAndCanBeStopped) {
  if (!OnTheChineseSystem()) GTEST_SKIP() << "run on the Chinese system only";
  Installed setup;
  setup.replies = {test_text::MixedText(144000)};
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}, "", setup));
  const std::vector<Key> whole = Chars(setup.replies[0]) + kEnter;
  {
    AnswerWatch watch(s.main, drv::kTimeout);
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    bool progressShown = false;
    ASSERT_TRUE(drv::WaitUntil(
        [&] {
          progressShown = progressShown || drv::StoredCaption(s.main).find("正在发送") != std::string::npos;
          return s.chat.Count() >= whole.size();
        },
        120000));
    const double longest = watch.Stop();
    EXPECT_GT(watch.Asks(), 100);
    EXPECT_LT(longest, 1000.0) << "the main window left a message unanswered that long (ms)";
    EXPECT_TRUE(progressShown) << "no progress in the caption";
  }
  EXPECT_EQ(s.ReceivedAfterQuiet(whole.size()), whole);
  EXPECT_EQ(drv::StoredCaption(s.main).find("正在发送"), std::string::npos) << "the progress stayed in the caption";

  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  ASSERT_TRUE(drv::WaitUntil([&] { return s.chat.Count() >= whole.size() + 20000; }, 120000));
  ASSERT_TRUE(drv::PressKey(s.replies, VK_ESCAPE));
  drv::MessageBoxInfo box = s.app.WaitMessageBox();
  ASSERT_TRUE(box) << "the user was not told";
  EXPECT_EQ(box.text, app::SendStopText({app::SendStop::kStopped, 0}));
  EXPECT_EQ(box.owner, s.main);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  const std::vector<Key> received = s.ReceivedAfterQuiet(0);
  ASSERT_GT(received.size(), whole.size() + 20000);
  const std::vector<Key> second(received.begin() + static_cast<std::ptrdiff_t>(whole.size()), received.end());
  ASSERT_LT(second.size(), whole.size() - 1) << "the whole reply arrived";
  const std::vector<Key> text = Chars(setup.replies[0]);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), text.begin())) << "not a beginning of the reply";
  EXPECT_TRUE(s.app.Running());
}

// A chat window minimised before the Ctrl+Enter is restored for it: the keys arrive as keys,
// never as system keys (or, where it cannot be restored, the user is told).
TEST(Delivery, AMinimisedChatWindowIsRestoredForCtrlEnter) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "2"}));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  ASSERT_TRUE(s.chat.WaitMessages(Chars(kReply).size()));
  ASSERT_TRUE(s.chat.Ask(chatwin::kMinimise));
  ASSERT_TRUE(IsIconic(s.chat.Window()));
  ASSERT_TRUE(drv::WaitUntil([&] { return s.chat.Count() >= Chars(kReply).size() + 4 || s.app.FindMessageBox(); }));
  if (drv::MessageBoxInfo box = s.app.FindMessageBox()) {
    EXPECT_EQ(box.text, app::SendStopText({app::SendStop::kMinimised, 0}));
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    EXPECT_EQ(s.ReceivedAfterQuiet(0), Chars(kReply));
  } else {
    EXPECT_EQ(s.ReceivedAfterQuiet(0), Chars(kReply) + kCtrlEnter);
    EXPECT_FALSE(IsIconic(s.chat.Window()));
  }
}

}  // namespace
