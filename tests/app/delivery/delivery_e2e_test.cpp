// Sending replies from the installed program into the test chat window, and the main window
// following the chat window, driven from outside as a user would.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/program/main_window.h"
#include "tests/chatwin/chatwin_client.h"
#include "tests/driver/driver.h"
#include "tests/support/clock.h"

namespace {

using app::kKeywordList;
using app::kReplyList;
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

std::vector<Key> Chars(const std::string& bytes) {
  std::vector<Key> out;
  for (unsigned char b : bytes) out.push_back({WM_CHAR, b});
  return out;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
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

// An installation with one keyword whose first reply is kReply, the test chat window (started
// first, as the user's open chat) and the program, its main window moved clear of the centre.
// Members are ended in reverse: the program first, the installation last.
struct Session {
  drv::Installation install;
  chatwin::Process chat;
  drv::App app;
  HWND main = nullptr;
  HWND replies = nullptr;

  void Start(const Modes& modes, const std::string& chatOptions = "") {
    ASSERT_TRUE(install.Ok());
    ASSERT_TRUE(install.Write("data\\Thesaurus.db", std::string("[问候]\r\n回答=") + kReply + "|:|第二条\r\n"));
    ASSERT_TRUE(install.Remove("config.ini"));
    install.IniWrite("config.ini", kSection, "Thesaurus", ".\\data\\Thesaurus.db");
    if (modes.set) install.IniWrite("config.ini", kSection, "Set", modes.set);
    if (modes.hotkey) install.IniWrite("config.ini", kSection, "Hotkey", modes.hotkey);
    if (modes.form) install.IniWrite("config.ini", kSection, "Form", modes.form);

    static std::atomic<int> logs{0};
    std::string log = drv::JoinPath(drv::WorkDir(), "chat-" + std::to_string(++logs) + ".log");
    ASSERT_TRUE(chat.Start(log, chatOptions)) << "the test chat window did not start";
    ASSERT_TRUE(app.Start(install));
    main = app.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    // The program opens over the screen centre; the user puts it beside the chat.
    SetWindowPos(main, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - drv::OuterSize(main).cy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(drv::Settle(main));
    replies = drv::Control(main, kReplyList);
    ASSERT_TRUE(drv::SelectRow(drv::Control(main, kKeywordList), 0));
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(replies) == 2; }));
    ASSERT_EQ(drv::ListItem(replies, 0), kReply);
  }

  // The received messages once `count` have arrived and a quiet spell has followed: the
  // longest pause of a send is 100 ms, so anything still due would show within it.
  std::vector<Key> ReceivedAfterQuiet(size_t count) {
    EXPECT_TRUE(chat.WaitMessages(count)) << "only " << chat.Messages().size() << " of " << count << " arrived";
    EXPECT_TRUE(drv::Settle(main));
    Sleep(500);
    return Keys(chat.Messages());
  }
};

TEST(Delivery, ManualModeTypesEveryByteOnceAndNothingElse) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"1", "2"}));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  EXPECT_EQ(s.ReceivedAfterQuiet(18), Chars(kReply));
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
    // Under Wine the activation leaves no foreground window; the chat window takes it back
    // so that the synthetic Ctrl+Enter has somewhere to go.
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start(c.modes, "reclaim"));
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
    ASSERT_NO_FATAL_FAILURE(s.Start(c.modes, "reclaim"));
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
  const chatwin::Request places[] = {chatwin::kAway, chatwin::kChildUnderCentre};
  for (chatwin::Request place : places) {
    SCOPED_TRACE(place == chatwin::kAway ? "chat window away" : "its child under the centre");
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}));
    ASSERT_TRUE(s.chat.Ask(place));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    drv::MessageBoxInfo box = s.app.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, kNoChatWindow);
    EXPECT_EQ(box.owner, s.main);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    EXPECT_EQ(s.ReceivedAfterQuiet(0), std::vector<Key>{});
    // Back over the centre, the same double-click goes through.
    ASSERT_TRUE(s.chat.Ask(chatwin::kOverCentre));
    ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
    EXPECT_EQ(s.ReceivedAfterQuiet(19), Chars(kReply) + kEnter);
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
  ASSERT_TRUE(s.chat.Ask(chatwin::kChildUnderCentre));
  EXPECT_TRUE(drv::WaitVisible(s.main, false, 5000)) << "a child of the chat window counted as the chat window";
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
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "2", "1"}, "reclaim"));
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

// A second double-click while a send waits (its text has arrived) starts a second send inside
// the first, which finishes before the first presses its key.
TEST(Delivery, ASecondDoubleClickDuringASendStartsANestedSend) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"2", "1"}));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  ASSERT_TRUE(s.chat.WaitMessages(18));
  ASSERT_TRUE(drv::DoubleClickRow(s.replies, 0));
  const std::vector<Key> expected = Chars(kReply) + Chars(kReply) + kEnter + kEnter;
  EXPECT_EQ(s.ReceivedAfterQuiet(expected.size()), expected);
}

}  // namespace
