// The settings window "系统设置" of the installed program and the auto show/hide it switches,
// driven from outside as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/maintenance/settings_window.h"
#include "tests/chatwin/chatwin_client.h"
#include "tests/driver/driver.h"
#include "tests/support/installed_program.h"
#include "app/program/stored_settings.h"

namespace {

constexpr char kSection[] = "系统配置";  // as users' config.ini files hold it
constexpr char kSettingsCaption[] = "系统设置";
constexpr char kPrompt[] =
    "自动推送方式需要您确认发送快捷键，1为:Enter键发送，2为:Ctrl+Enter键，默认为:Enter键发送，您只需要输入1或2即可！";
constexpr char kPromptTitle[] = "请设置发送方式";
constexpr char kWrongAnswer[] = "您输入有误，请输入1或2";
constexpr char kEnterLabel[] = "发送热键：回车键";
constexpr char kCtrlEnterLabel[] = "发送热键：Ctrl+回车键";

struct Program : e2e::Program {
  std::string Value(const char* key) const { return install.IniRead("config.ini", kSection, key); }
  // nullptr removes the key.
  bool SetValue(const char* key, const char* value) const {
    return WritePrivateProfileStringA(kSection, key, value, install.Path("config.ini").c_str()) != FALSE;
  }
};

using e2e::Start;

// Opens the settings window from the menu; its created step has run when this returns.
HWND OpenSettings(const Program& p) {
  if (!drv::InvokeMenu(p.main, {"&T.工具", "系统设置"})) return nullptr;
  HWND settings = p.app.Wait(drv::Match().Text(kSettingsCaption));
  if (settings && !drv::Settle(settings)) return nullptr;
  return settings;
}

// The close box, then the settings window must be gone and the main window usable again.
bool CloseSettings(const Program& p, HWND settings) {
  return drv::CloseBox(settings) && drv::WaitUntil([&] { return !IsWindow(settings); }) &&
         drv::WaitUntil([&] { return drv::IsEnabled(p.main); }) && drv::Settle(p.main);
}

bool Checked(HWND settings, int id) { return drv::CheckState(drv::Control(settings, id)) == BST_CHECKED; }

// What the send-key label shows: nothing when it is hidden.
std::string ShownHotkey(HWND settings) {
  HWND label = drv::Control(settings, app::kSettingsHotkeyLabel);
  return drv::IsVisible(label) ? drv::Text(label) : "";
}

// Types the answer into the hotkey prompt and presses OK; nullptr answers with Cancel.
void AnswerPrompt(const Program& p, HWND settings, const char* answer) {
  drv::InputBoxInfo box = p.app.WaitInputBox();
  ASSERT_TRUE(box) << "no hotkey prompt";
  EXPECT_EQ(box.title, kPromptTitle);
  EXPECT_EQ(box.prompt, kPrompt);
  EXPECT_EQ(box.text, "") << "the prompt starts empty";
  EXPECT_EQ(box.owner, settings);
  if (answer) {
    ASSERT_TRUE(drv::TypeInto(box.box, answer));
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
  } else {
    ASSERT_TRUE(drv::Answer(box.box, IDCANCEL));
  }
}

TEST(SettingsWindow, ModalWindowWithItsControls) {
  Program p;
  ASSERT_NO_FATAL_FAILURE(Start(p));
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(drv::Owner(settings), p.main);
  EXPECT_FALSE(drv::IsEnabled(p.main)) << "modal: the main window waits";

  struct Expected {
    int id;
    const char* cls;
    const char* text;
    int x, y, w, h;
    int edge = 0;  // pixels the system's frame may add to the size
  };
  const Expected controls[] = {
      {app::kSettingsModeLabel, "Static", "发送方式：", 16, 18, 56, 24},
      {app::kSettingsManual, "Button", "手动", 80, 19, 64, 24},
      {app::kSettingsAutomatic, "Button", "自动", 80, 40, 64, 24},
      {app::kSettingsHotkeyLabel, "Static", "", 144, 40, 128, 24},
      {app::kSettingsRule, "Static", "", 32, 70, 240, 1, 2},  // an etched line gets a static edge
      {app::kSettingsWindowLabel, "Static", "窗口方式：", 16, 80, 64, 24},
      {app::kSettingsShowHide, "Button", "自动显隐", 80, 81, 184, 24},
      {app::kSettingsTeamRule, "Static", "", 32, 111, 240, 1, 2},
      {app::kSettingsTeamLabel, "Static", "团队词库：", 16, 121, 64, 24},
      {app::kSettingsTeamBox, "Edit", "", 80, 118, 196, 22, 4},  // empty: its cue shows; the edit's frame
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.id);
    HWND c = drv::Control(settings, e.id);
    ASSERT_NE(c, nullptr);
    EXPECT_STRCASEEQ(drv::ClassName(c).c_str(), e.cls);
    EXPECT_EQ(drv::Text(c), e.text);
    RECT r = drv::RectInParent(c);
    EXPECT_EQ(r.left, e.x);
    EXPECT_EQ(r.top, e.y);
    EXPECT_GE(r.right - r.left, e.w);
    EXPECT_GE(r.bottom - r.top, e.h);
    // A label grows to fit its text in the system's font, but no further than its neighbours.
    if (std::string(e.cls) == "Static" && *e.text) {
      EXPECT_LE(r.right, 80) << "reaches the radio and check boxes";
      EXPECT_LE(r.bottom - r.top, e.h);
    } else {
      EXPECT_LE(r.right - r.left, e.w + e.edge);
      EXPECT_LE(r.bottom - r.top, e.h + e.edge);
    }
  }
  EXPECT_EQ(drv::Style(drv::Control(settings, app::kSettingsManual)) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  EXPECT_EQ(drv::Style(drv::Control(settings, app::kSettingsAutomatic)) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  EXPECT_EQ(drv::Style(drv::Control(settings, app::kSettingsShowHide)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(drv::Style(drv::Control(settings, app::kSettingsRule)) & SS_TYPEMASK, SS_ETCHEDHORZ);

  ASSERT_TRUE(CloseSettings(p, settings));
  EXPECT_TRUE(p.app.Running());
}

// The created step shows what config.ini holds, read afresh at every opening.
TEST(SettingsWindow, OpeningShowsTheStoredChoices) {
  struct Case {
    const char *set, *hotkey, *form;  // nullptr: key absent
    bool manual, automatic;
    const char* label;
    bool showHide;
  };
  const Case cases[] = {
      {"1", "0", "1", true, false, "", true},
      {"2", "1", "0", false, true, kEnterLabel, false},
      {"2", "2", nullptr, false, true, kCtrlEnterLabel, false},
      {"2", "7", "1", false, true, "", true},
      {nullptr, "1", "yes", false, false, "", false},
      {"3", "2", "1", false, false, "", true},
  };
  Program p;
  ASSERT_NO_FATAL_FAILURE(Start(p));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Set=") + (c.set ? c.set : "-") + " Hotkey=" + (c.hotkey ? c.hotkey : "-") +
                 " Form=" + (c.form ? c.form : "-"));
    ASSERT_TRUE(p.SetValue(app::config_keys::kSendMode, c.set));
    ASSERT_TRUE(p.SetValue(app::config_keys::kSendKey, c.hotkey));
    ASSERT_TRUE(p.SetValue(app::config_keys::kAutoShowHide, c.form));
    HWND settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Checked(settings, app::kSettingsManual), c.manual);
    EXPECT_EQ(Checked(settings, app::kSettingsAutomatic), c.automatic);
    EXPECT_EQ(drv::Text(drv::Control(settings, app::kSettingsHotkeyLabel)), c.label);
    EXPECT_EQ(Checked(settings, app::kSettingsShowHide), c.showHide);
    ASSERT_TRUE(CloseSettings(p, settings));
  }
}

// A wrong answer (or none) is refused, the mode goes back to manual and the prompt comes
// again until 1 or 2 is given; nothing is stored meanwhile.
TEST(SettingsWindow, WrongHotkeyAnswersAskAgain) {
  Program p;
  ASSERT_NO_FATAL_FAILURE(Start(p));
  ASSERT_EQ(p.Value(app::config_keys::kSendMode), "1");
  ASSERT_EQ(p.Value(app::config_keys::kSendKey), "0");
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));

  const char* wrong[] = {"3", "0", "", "12"};
  for (const char* answer : wrong) {
    SCOPED_TRACE(std::string("answer \"") + answer + "\"");
    ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, answer));
    drv::MessageBoxInfo error = p.app.WaitMessageBox();
    ASSERT_TRUE(error) << "no error box";
    EXPECT_EQ(error.title, "Error");
    EXPECT_EQ(error.text, kWrongAnswer);
    EXPECT_EQ(error.owner, settings);
    EXPECT_EQ(error.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(drv::Answer(error.box, IDOK));
    // Asked again, with the mode switched back to manual.
    ASSERT_TRUE(p.app.WaitInputBox()) << "not asked again";
    EXPECT_TRUE(Checked(settings, app::kSettingsManual));
    EXPECT_FALSE(Checked(settings, app::kSettingsAutomatic));
    EXPECT_EQ(ShownHotkey(settings), "");
    EXPECT_EQ(p.Value(app::config_keys::kSendMode), "1");
    EXPECT_EQ(p.Value(app::config_keys::kSendKey), "0");
  }
  ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, "2"));
  EXPECT_TRUE(drv::WaitUntil([&] { return ShownHotkey(settings) == kCtrlEnterLabel; }));
  EXPECT_FALSE(Checked(settings, app::kSettingsManual));
  EXPECT_TRUE(Checked(settings, app::kSettingsAutomatic));
  EXPECT_EQ(p.Value(app::config_keys::kSendMode), "2");
  EXPECT_EQ(p.Value(app::config_keys::kSendKey), "2");
  EXPECT_FALSE(p.app.FindMessageBox());
  ASSERT_TRUE(CloseSettings(p, settings));
}

// Cancel or Esc leaves the prompt at once, also after a wrong answer: the stored send mode
// and key stay as they were and the window shows them again, also at the next opening.
TEST(SettingsWindow, LeavingThePromptKeepsTheStoredModeAndKey) {
  struct Case {
    const char *set, *hotkey;
    bool escape;          // Esc, else the Cancel button
    bool wrongAnswerFirst;
    bool manual, automatic;
    const char* label;
  };
  const Case cases[] = {
      {"1", "0", false, false, true, false, ""},
      {"1", "0", true, true, true, false, ""},
      {"2", "1", true, false, false, true, kEnterLabel},
      {"2", "2", false, true, false, true, kCtrlEnterLabel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Set=") + c.set + " Hotkey=" + c.hotkey + (c.escape ? " Esc" : " Cancel") +
                 (c.wrongAnswerFirst ? " after a wrong answer" : ""));
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(p.SetValue(app::config_keys::kSendMode, c.set));
    ASSERT_TRUE(p.SetValue(app::config_keys::kSendKey, c.hotkey));
    ASSERT_NO_FATAL_FAILURE(Start(p));
    HWND settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
    if (c.wrongAnswerFirst) {
      ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, "3"));
      drv::MessageBoxInfo error = p.app.WaitMessageBox();
      ASSERT_TRUE(error) << "no error box";
      ASSERT_TRUE(drv::Answer(error.box, IDOK));
    }
    drv::InputBoxInfo box = p.app.WaitInputBox();
    ASSERT_TRUE(box) << "no hotkey prompt";
    if (c.escape) {
      ASSERT_TRUE(drv::PressEsc(box.box));
      ASSERT_TRUE(drv::WaitClosed(box.box));
    } else {
      ASSERT_TRUE(drv::Answer(box.box, IDCANCEL));
    }
    ASSERT_TRUE(drv::Settle(settings));
    EXPECT_FALSE(p.app.FindMessageBox()) << "leaving the prompt is no wrong answer";
    EXPECT_FALSE(p.app.FindInputBox()) << "not asked again";
    EXPECT_EQ(Checked(settings, app::kSettingsManual), c.manual);
    EXPECT_EQ(Checked(settings, app::kSettingsAutomatic), c.automatic);
    EXPECT_EQ(ShownHotkey(settings), c.label);
    EXPECT_EQ(p.Value(app::config_keys::kSendMode), c.set);
    EXPECT_EQ(p.Value(app::config_keys::kSendKey), c.hotkey);
    ASSERT_TRUE(CloseSettings(p, settings));

    settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Checked(settings, app::kSettingsManual), c.manual);
    EXPECT_EQ(Checked(settings, app::kSettingsAutomatic), c.automatic);
    EXPECT_EQ(ShownHotkey(settings), c.label);
    ASSERT_TRUE(CloseSettings(p, settings));
    EXPECT_EQ(p.Value(app::config_keys::kSendMode), c.set);
    EXPECT_EQ(p.Value(app::config_keys::kSendKey), c.hotkey);
  }
}

// config.ini keeps every byte the settings do not change: comments, other sections, lines
// without "=", GBK text, LF-only lines; only the lines of the changed keys are new.
TEST(SettingsWindow, ConfigIniKeepsEveryByteItDoesNotChange) {
  const std::string head = "; 设置 ;\r\n[系统配置]\r\nThesaurus=.\\data\\Thesaurus.db\r\n";
  const std::string middle = "没有等号的行\r\n\r\nForm=0\r\n";
  const std::string tail = "[其他]\nKey = 值 \n;末尾\n";
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.install.Write("config.ini", head + "Set=1\r\nHotkey=0\r\n" + middle + "Optimization=0\r\n" + tail));
  ASSERT_NO_FATAL_FAILURE(Start(p));
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
  ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, "2"));
  ASSERT_TRUE(drv::Settle(settings));
  ASSERT_TRUE(CloseSettings(p, settings));
  ASSERT_TRUE(drv::InvokeMenu(p.main, {"&T.工具", "内存优化"}));
  ASSERT_TRUE(drv::WaitUntil([&] { return p.Value(app::config_keys::kOptimization) == "1"; }));
  EXPECT_EQ(p.install.Read("config.ini"), head + "Set=2\r\nHotkey=2\r\n" + middle + "Optimization=1\r\n" + tail);
}

// A line whose value does not change keeps its bytes, blanks and all; Esc closes the window as
// its close box does (storing the box's state).
TEST(SettingsWindow, UnchangedValuesKeepTheirBytesAndEscCloses) {
  const std::string config = "[系统配置]\r\nThesaurus=.\\data\\Thesaurus.db\r\nSet = 1\r\nHotkey=0\r\nForm = 1\r\n";
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.install.Write("config.ini", config));
  ASSERT_NO_FATAL_FAILURE(Start(p));
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsManual)));
  ASSERT_TRUE(drv::Settle(settings));
  ASSERT_TRUE(drv::PressEsc(settings));
  ASSERT_TRUE(drv::WaitUntil([&] { return !IsWindow(settings); })) << "Esc did not close the window";
  ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(p.main); }));
  EXPECT_EQ(p.install.Read("config.ini"), config);
  EXPECT_FALSE(p.app.FindMessageBox());
}

// A config.ini that cannot be written: every choice is told as not saved, naming the file,
// the window shows what is stored, and the file keeps every byte.
TEST(SettingsWindow, ReadOnlyConfigIniTellsAndKeepsItsBytes) {
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.SetValue(app::config_keys::kSendMode, "1"));
  ASSERT_TRUE(p.SetValue(app::config_keys::kSendKey, "0"));
  ASSERT_TRUE(p.SetValue(app::config_keys::kAutoShowHide, "0"));
  const std::string path = p.install.Path("config.ini"), before = p.install.Read("config.ini");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_NO_FATAL_FAILURE(Start(p));
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);

  auto told = [&] {
    drv::MessageBoxInfo box = p.app.WaitMessageBox();
    EXPECT_TRUE(box) << "the failed write was not told";
    if (!box) return;
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_TRUE(drv::Answer(box.box, IDOK));
  };
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
  ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, "2"));
  told();
  ASSERT_TRUE(drv::Settle(settings));
  EXPECT_TRUE(Checked(settings, app::kSettingsManual)) << "shows the stored mode";
  EXPECT_FALSE(Checked(settings, app::kSettingsAutomatic));
  EXPECT_EQ(ShownHotkey(settings), "");

  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsShowHide)));
  ASSERT_TRUE(drv::CloseBox(settings));
  told();
  ASSERT_TRUE(drv::WaitUntil([&] { return !IsWindow(settings); }));
  EXPECT_EQ(p.install.Read("config.ini"), before);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A config.ini held open by another program at start reads as nothing: the user is told which
// file could not be read instead of meeting an empty list without a word.
TEST(SettingsWindow, ConfigIniHeldByAnotherProgramAtStartIsTold) {
  Program p;
  ASSERT_TRUE(p.install.Ok());
  const std::string path = p.install.Path("config.ini");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(p.app.Start(p.install));
  drv::MessageBoxInfo box = p.app.WaitMessageBox();
  CloseHandle(held);
  ASSERT_TRUE(box) << "nothing said";
  EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  EXPECT_NE(p.app.WaitMainWindow(), nullptr);
  EXPECT_TRUE(p.app.Running());
}

// 1 and 2 store automatic mode with that key at once and show it; so does the next opening.
TEST(SettingsWindow, HotkeyAnswerIsStoredAndShownAgainOnReopening) {
  struct Case {
    const char* answer;
    const char* label;
  };
  for (const Case& c : {Case{"1", kEnterLabel}, Case{"2", kCtrlEnterLabel}}) {
    SCOPED_TRACE(c.answer);
    Program p;
    ASSERT_NO_FATAL_FAILURE(Start(p));
    HWND settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
    ASSERT_NO_FATAL_FAILURE(AnswerPrompt(p, settings, c.answer));
    EXPECT_TRUE(drv::WaitUntil([&] { return ShownHotkey(settings) == c.label; })) << ShownHotkey(settings);
    EXPECT_TRUE(Checked(settings, app::kSettingsAutomatic));
    EXPECT_FALSE(Checked(settings, app::kSettingsManual));
    EXPECT_EQ(p.Value(app::config_keys::kSendMode), "2") << "written before the window closes";
    EXPECT_EQ(p.Value(app::config_keys::kSendKey), c.answer);
    EXPECT_FALSE(p.app.FindMessageBox());
    ASSERT_TRUE(CloseSettings(p, settings));

    settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(Checked(settings, app::kSettingsAutomatic));
    EXPECT_FALSE(Checked(settings, app::kSettingsManual));
    EXPECT_EQ(ShownHotkey(settings), c.label);
    ASSERT_TRUE(CloseSettings(p, settings));
  }
}

// Manual mode clears the send key at once and hides its label, also at the next opening.
TEST(SettingsWindow, ManualModeStoresHotkeyZeroAndHidesTheLabel) {
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.SetValue(app::config_keys::kSendMode, "2"));
  ASSERT_TRUE(p.SetValue(app::config_keys::kSendKey, "2"));
  ASSERT_NO_FATAL_FAILURE(Start(p));
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(ShownHotkey(settings), kCtrlEnterLabel);

  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsManual)));
  EXPECT_TRUE(drv::WaitUntil([&] { return p.Value(app::config_keys::kSendKey) == "0"; }));
  EXPECT_EQ(p.Value(app::config_keys::kSendMode), "1");
  EXPECT_TRUE(drv::WaitUntil([&] { return !drv::IsVisible(drv::Control(settings, app::kSettingsHotkeyLabel)); }));
  EXPECT_TRUE(Checked(settings, app::kSettingsManual));
  EXPECT_FALSE(Checked(settings, app::kSettingsAutomatic));
  EXPECT_FALSE(p.app.FindInputBox()) << "manual mode asks nothing";
  ASSERT_TRUE(CloseSettings(p, settings));

  settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(Checked(settings, app::kSettingsManual));
  EXPECT_FALSE(Checked(settings, app::kSettingsAutomatic));
  EXPECT_EQ(ShownHotkey(settings), "");
  ASSERT_TRUE(CloseSettings(p, settings));
}

// ---- Auto show/hide --------------------------------------------------------------------------

// Closing the window stores the box's state as Form and starts the probe: ticked, the main
// window is shown only while a chat window lies under the screen centre; unticked, it is
// kept visible whatever hides it.
TEST(AutoShowHide, ClosingStoresFormAndTheMainWindowFollowsTheChatWindow) {
  struct Case {
    const char* name;
    int clicks;  // on the unticked box
    const char* form;
  };
  const Case cases[] = {{"ticked", 1, "1"}, {"ticked, then unticked", 2, "0"}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(p.SetValue(app::config_keys::kAutoShowHide, nullptr));  // the probe stays stopped until the window closes
    ASSERT_NO_FATAL_FAILURE(Start(p));
    HWND settings = OpenSettings(p);
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(Checked(settings, app::kSettingsShowHide));
    for (int i = 1; i <= c.clicks; ++i) {
      ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsShowHide)));
      ASSERT_TRUE(drv::WaitUntil([&] { return Checked(settings, app::kSettingsShowHide) == (i % 2 == 1); }));
    }
    EXPECT_EQ(p.Value(app::config_keys::kAutoShowHide), "") << "stored only when the window closes";
    ASSERT_TRUE(CloseSettings(p, settings));
    EXPECT_EQ(p.Value(app::config_keys::kAutoShowHide), c.form);
    bool follows = std::string(c.form) == "1";

    chatwin::Process chat;
    ASSERT_TRUE(chat.Start(drv::JoinPath(drv::WorkDir(), "chat-" + std::to_string(++run) + ".log")))
        << "test chat window did not start";
    EXPECT_TRUE(drv::WaitVisible(p.main, true)) << "chat window under the centre";
    ASSERT_TRUE(chat.Ask(chatwin::kAway));
    if (follows) {
      EXPECT_TRUE(drv::WaitVisible(p.main, false)) << "chat window away: hidden";
    } else {
      // Nothing under the centre, yet the probe brings the window back when it is hidden
      // (hiding another thread's window returns once it is hidden).
      EXPECT_TRUE(ShowWindow(p.main, SW_HIDE)) << "was visible";
      EXPECT_TRUE(drv::WaitVisible(p.main, true)) << "auto show/hide off: shown again";
    }
    ASSERT_TRUE(chat.Ask(chatwin::kOverCentre));
    EXPECT_TRUE(drv::WaitVisible(p.main, true)) << "chat window back under the centre";
    if (follows) {
      ASSERT_TRUE(chat.Ask(chatwin::kAway));
      EXPECT_TRUE(drv::WaitVisible(p.main, false)) << "and away once more";
    }
    EXPECT_TRUE(p.app.Running());
  }
}

}  // namespace

namespace {

TEST(SettingsWindow, TeamThesaurusAddressIsKeptOnlyWhenChanged) {
  Program p;
  Start(p);
  HWND settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(drv::Text(drv::Control(settings, app::kSettingsTeamBox)), "");
  ASSERT_TRUE(CloseSettings(p, settings));
  EXPECT_EQ(p.Value("TeamThesaurus"), "");
  EXPECT_EQ(p.install.Read("config.ini").find("TeamThesaurus"), std::string::npos) << "no key written unchanged";

  settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::SetText(drv::Control(settings, app::kSettingsTeamBox), "\\\\server\\share\\团队词库.db"));
  ASSERT_TRUE(CloseSettings(p, settings));
  EXPECT_EQ(p.Value("TeamThesaurus"), "\\\\server\\share\\团队词库.db");
  settings = OpenSettings(p);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(drv::Text(drv::Control(settings, app::kSettingsTeamBox)), "\\\\server\\share\\团队词库.db");
  ASSERT_TRUE(CloseSettings(p, settings));
}

}  // namespace
