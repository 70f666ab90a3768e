// The about window (menu "关于") and the raw editor's help window, end to end.
#include "app/info/about_help.h"
#include "app/thesaurus/raw_editor.h"
#include <cstdlib>

#include "build_settings.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

constexpr char kFormatSample[] =
    "[关键词]\r\n回答=XXXX(一个关键词存在多个回复匹配可用 |:| 分隔，例如：回复1|:|回复2|:|回复3)\r\n"
    "方式=设置匹配问(默认不修改)\r\n优先级=1(默认不修改)";

class AboutAndHelp : public MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(Lines({"[你好]", "回答=您好"}))); }

  HWND OpenAbout() {
    EXPECT_TRUE(drv::InvokeMenu(main_, {"&H.帮助", "关于"}));
    return app_.Wait(drv::Match().Text("关于 Repliqo"));
  }
  HWND OpenEditor() {
    EXPECT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "数据库编辑器"}));
    return app_.Wait(drv::Match().Text("数据库编辑器"));
  }
  // The help link reacts to the left button going down.
  HWND OpenHelp(HWND editor) {
    EXPECT_TRUE(drv::MouseDown(drv::Control(editor, app::kEditorHelpLink)));
    return app_.Wait(drv::Match().Text("数据库编辑器帮助文件"));
  }
  static bool CloseBy(const std::string& how, HWND window, int button) {
    return how == "button" ? drv::Click(drv::Control(window, button)) : drv::CloseBox(window);
  }
  bool BackTo(HWND window) { return drv::WaitUntil([&] { return drv::IsEnabled(window); }) && drv::Settle(window); }

  // Puts the mouse at `at` once the window's thread has taken every move before (the move loop
  // follows the position each mouse message carries). Wine: the X server's pointer events of
  // an earlier move reach the program late and put the cursor back there; on a busy machine
  // that can come after SetCursorPos, so the position is set again until it holds.
  static bool MouseAt(HWND window, POINT at) {
    return drv::WaitUntil([&] {
      if (!SetCursorPos(at.x, at.y) || !drv::Settle(window)) return false;
      POINT now{};
      return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    });
  }

  // The window's thread is in the system's move loop for that window.
  static bool Moving(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMOVESIZE) &&
           info.hwndMoveSize == window;
  }
};

TEST_F(AboutAndHelp, AboutIsModalAndClosesByButtonOrCloseBox) {
  for (const char* how : {"button", "close box"}) {
    SCOPED_TRACE(how);
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(drv::Owner(about), main_);
    EXPECT_FALSE(drv::IsEnabled(main_)) << "modal";
    EXPECT_FALSE(drv::Click(Item(app::kSaveEntryButton))) << "the main window takes no clicks meanwhile";
    ASSERT_TRUE(CloseBy(how, about, app::kAboutClose));
    ASSERT_TRUE(drv::WaitClosed(about));
    ASSERT_TRUE(BackTo(main_));
    EXPECT_FALSE(app_.FindMessageBox()) << "closing asks nothing";
    EXPECT_TRUE(app_.Running());
  }
}

TEST_F(AboutAndHelp, HelpIsModalOverTheEditorAndShowsItsSampleAfreshEachTime) {
  HWND editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  for (const char* how : {"button", "close box", "button"}) {
    SCOPED_TRACE(how);
    HWND help = OpenHelp(editor);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(drv::Owner(help), editor);
    EXPECT_FALSE(drv::IsEnabled(editor)) << "modal";
    HWND sample = drv::Control(help, app::kHelpFormatSample);
    EXPECT_EQ(drv::Text(sample), kFormatSample);
    ASSERT_TRUE(drv::SetText(sample, "用户改过的格式"));
    ASSERT_TRUE(CloseBy(how, help, app::kHelpClose));
    ASSERT_TRUE(drv::WaitClosed(help));
    ASSERT_TRUE(BackTo(editor));
    EXPECT_TRUE(drv::IsVisible(editor)) << "the editor stays open";
    EXPECT_FALSE(drv::IsEnabled(main_)) << "the editor is still modal";
  }
  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorCancel)));
  ASSERT_TRUE(drv::WaitClosed(editor));
  ASSERT_TRUE(BackTo(main_));
}

// The mail address reads as a user writes it, and the product name stands centred under the
// logo, its text centred in its box.
TEST_F(AboutAndHelp, AboutShowsTheMailWithoutSchemeAndTheNameUnderTheLogo) {
  HWND about = OpenAbout();
  ASSERT_NE(about, nullptr);
  std::string mail = drv::Text(drv::Control(about, app::kAboutMailLink));
  EXPECT_EQ(mail, REPLIQO_CONTACT_MAIL_SHOWN);
  EXPECT_EQ(mail.find(':'), std::string::npos) << mail;
  EXPECT_NE(mail.find('@'), std::string::npos) << mail;
  HWND product = drv::Control(about, app::kAboutProduct);
  EXPECT_EQ(drv::Text(product), "RepliqoV1.1");
  EXPECT_EQ(drv::Style(product) & SS_TYPEMASK, SS_CENTER);
  RECT logo = drv::ScreenRect(drv::Control(about, app::kAboutLogo)), name = drv::ScreenRect(product);
  EXPECT_LE(std::abs((logo.left + logo.right) - (name.left + name.right)), 2) << "centres (doubled) differ";
  EXPECT_GE(name.top, logo.bottom);
  ASSERT_TRUE(drv::Click(drv::Control(about, app::kAboutClose)));
  ASSERT_TRUE(drv::WaitClosed(about));
  ASSERT_TRUE(BackTo(main_));
}

// The left button going down on the logo starts the system's move of the window, as on its
// caption; released without moving, the window stays where it was and works on.
// Pressing the left button on a logo and moving the mouse moves the window as if it had been
// grabbed by its caption; a plain click leaves it where it was.
TEST_F(AboutAndHelp, DraggingALogoMovesItsWindow) {
  HWND editor = nullptr;
  struct Case {
    const char* window;
    int logo, close;
  } cases[] = {
      {"about", app::kAboutLogo, app::kAboutClose},
      {"help", app::kHelpLogo, app::kHelpClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    HWND window = nullptr;
    if (std::string(c.window) == "about") {
      window = OpenAbout();
    } else {
      editor = OpenEditor();
      ASSERT_NE(editor, nullptr);
      window = OpenHelp(editor);
    }
    ASSERT_NE(window, nullptr);
    for (POINT shift : {POINT{0, 0}, POINT{40, 30}, POINT{-25, 10}}) {
      SCOPED_TRACE(std::to_string(shift.x) + "," + std::to_string(shift.y));
      RECT before = drv::ScreenRect(window);
      HWND logo = drv::Control(window, c.logo);
      RECT at = drv::ScreenRect(logo);
      POINT grab{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
      ASSERT_TRUE(MouseAt(window, grab));
      ASSERT_TRUE(drv::MouseDown(logo));
      ASSERT_TRUE(drv::WaitUntil([&] { return Moving(window); })) << "the system's move loop runs";
      // A move also when there is no shift: it is the last the loop sees, whatever came before.
      ASSERT_TRUE(MouseAt(window, POINT{grab.x + shift.x, grab.y + shift.y}));
      ASSERT_TRUE(PostMessageA(window, WM_MOUSEMOVE, 0, 0));
      ASSERT_TRUE(PostMessageA(window, WM_LBUTTONUP, 0, 0));
      ASSERT_TRUE(drv::WaitUntil([&] { return !Moving(window); }));
      ASSERT_TRUE(drv::Settle(window));
      RECT after = drv::ScreenRect(window);
      EXPECT_EQ(after.left - before.left, shift.x);
      EXPECT_EQ(after.top - before.top, shift.y);
      EXPECT_EQ(after.right - after.left, before.right - before.left);
    }
    ASSERT_TRUE(drv::Click(drv::Control(window, c.close))) << "the window works on";
    ASSERT_TRUE(drv::WaitClosed(window));
  }
  ASSERT_TRUE(BackTo(editor));
  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorCancel)));
  ASSERT_TRUE(drv::WaitClosed(editor));
  ASSERT_TRUE(BackTo(main_));
}

}  // namespace
}  // namespace e2e
