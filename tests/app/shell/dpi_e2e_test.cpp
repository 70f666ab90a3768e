// The program's windows on screens of 96, 120, 144 and 192 DPI (Wine's LogPixels, one prefix
// each; 192 DPI on a 1280 x 800 screen, where the taller windows meet its edge): the geometry
// is scaled from 96 DPI, the fonts are the system's at that DPI, every window lies inside the
// work area, and every control's text fits the control in its font and stands free of its
// neighbours, measured inside the program. Each window is saved as a screenshot for a person
// to look at.
#include <windows.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/info/about_help.h"
#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
#include "app/thesaurus/raw_editor.h"
#include "app/thesaurus/restore_window.h"
#include "tests/driver/driver.h"
#include "app/program/stored_settings.h"

namespace {

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::string SystemName() {
  std::string name = drv::EnvVar("REPLIQO_SYSTEM");
  return name.empty() ? "cp936" : name;
}

bool Scrolls(HWND window) { return (drv::Style(window) & (WS_VSCROLL | WS_HSCROLL)) != 0; }

// The window lies inside the work area, its caption too; every text fits its control and
// stands free of its neighbours (no other text over it, no sibling above it covering it). A
// window larger than the work area scrolls: each text shows whole at the top or at the
// bottom of the scrolling, which ends at the bottom. The window is saved as
// "<name>-<system>.bmp" (a scrolling one also at its top, "<name>-top-<system>.bmp").
void ExpectWindowFits(HWND window, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(drv::Settle(window));
  const RECT outer = drv::ScreenRect(window), work = drv::WorkArea(window);
  EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
              outer.bottom <= work.bottom)
      << "window (" << outer.left << "," << outer.top << ")-(" << outer.right << "," << outer.bottom
      << ") outside the work area (" << work.left << "," << work.top << ")-(" << work.right << "," << work.bottom
      << ")";
  const bool scrolls = Scrolls(window);
  if (ScreenDpi() == 96) {
    EXPECT_FALSE(scrolls) << "at 96 DPI every window keeps its laid-out size";
  }
  std::map<int, bool> shownWhole;
  for (int pass = scrolls ? 0 : 1; pass < 2; ++pass) {
    const bool bottom = pass == 1;
    if (scrolls) {
      for (int bar : {SB_VERT, SB_HORZ}) {
        if (drv::Style(window) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) {
          ASSERT_TRUE(drv::ScrollBy(window, bar, bottom ? SB_BOTTOM : SB_TOP));
        }
      }
      ASSERT_TRUE(drv::Settle(window));
    }
    const std::string shot = drv::JoinPath(drv::EnvVar("REPLIQO_SCREENSHOTS"),
                                           name + (bottom ? "" : "-top") + "-" + SystemName() + ".bmp");
    EXPECT_TRUE(drv::SaveScreenshot(window, shot)) << shot;
    auto controls = drv::ReadControls(window);
    ASSERT_TRUE(controls) << "the program did not answer";
    const RECT client = drv::ClientScreenRect(window);
    bool anyText = false;
    for (const drv::TextFit& f : *controls) {
      if (!f.HasText()) continue;
      anyText = true;
      EXPECT_TRUE(f.Fits()) << "control " << f.id << " \"" << f.text << "\" needs " << f.needed.cx << "x"
                            << f.needed.cy << " in " << f.room.cx << "x" << f.room.cy;
      RECT inside{};
      IntersectRect(&inside, &f.drawn, &client);
      shownWhole[f.id] = shownWhole[f.id] || EqualRect(&inside, &f.drawn);
    }
    EXPECT_TRUE(anyText);
    for (const std::string& overlap : drv::TextOverlaps(*controls)) ADD_FAILURE() << overlap;
  }
  for (const auto& [id, whole] : shownWhole) EXPECT_TRUE(whole) << "control " << id << ": its text is cut by the window's edge";
}

struct Program {
  drv::Installation install;
  drv::App app;
  HWND main = nullptr;

  HWND Open(const std::vector<std::string>& menu, const char* caption) {
    if (!drv::InvokeMenu(main, menu)) return nullptr;
    HWND window = app.Wait(drv::Match().Text(caption));
    return window && drv::Settle(window) ? window : nullptr;
  }
  bool Close(HWND window, HWND back) {
    return drv::CloseBox(window) && drv::WaitClosed(window) && drv::WaitUntil([&] { return drv::IsEnabled(back); }) &&
           drv::Settle(back);
  }
  // The window's button, wherever the window has been scrolled to (ExpectWindowFits leaves
  // it at the bottom), lies whole in sight and closes the window when clicked.
  void CloseByButton(HWND window, int id, HWND back) {
    HWND button = drv::Control(window, id);
    ASSERT_NE(button, nullptr);
    RECT shown{}, box = drv::ScreenRect(button), client = drv::ClientScreenRect(window);
    IntersectRect(&shown, &box, &client);
    EXPECT_TRUE(EqualRect(&shown, &box)) << "the button \"" << drv::Text(button) << "\" lies out of sight";
    ASSERT_TRUE(drv::MouseClick(button));
    ASSERT_TRUE(drv::WaitClosed(window));
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(back); }) && drv::Settle(back));
  }
};

TEST(Dpi, EveryWindowIsScaledAndItsTextsFit) {
  const int dpi = ScreenDpi();
  const std::string system = SystemName();
  if (system.compare(0, 3, "dpi") == 0) {
    ASSERT_EQ(dpi, std::stoi(system.substr(3))) << "the prefix's LogPixels";
  } else {
    ASSERT_EQ(dpi, 96);
  }
  Program p;
  ASSERT_TRUE(p.install.Ok());
  // Automatic mode with Ctrl+Enter: the settings window shows its longest label.
  ASSERT_TRUE(p.install.IniWrite("config.ini", "系统配置", app::config_keys::kSendMode, "2"));
  ASSERT_TRUE(p.install.IniWrite("config.ini", "系统配置", app::config_keys::kSendKey, "2"));
  ASSERT_TRUE(p.app.Start(p.install));
  p.main = p.app.WaitMainWindow();
  ASSERT_NE(p.main, nullptr);
  ASSERT_TRUE(drv::Settle(p.main));

  // The Parts' sizes exactly at 96 DPI, scaled at any other.
  SIZE size = drv::OuterSize(p.main);
  EXPECT_EQ(size.cx, MulDiv(516, dpi, 96));
  EXPECT_EQ(size.cy, MulDiv(314, dpi, 96));
  RECT keywords = drv::RectInParent(drv::Control(p.main, app::kKeywordList));
  EXPECT_EQ(keywords.left, MulDiv(13 + 16, dpi, 96));
  EXPECT_EQ(keywords.right - keywords.left, MulDiv(219, dpi, 96));
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(p.main, "main"));

  HWND settings = p.Open({"&T.工具", "系统设置"}, "系统设置");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(drv::Text(drv::Control(settings, app::kSettingsHotkeyLabel)), "发送热键：Ctrl+回车键");
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(settings, "settings"));
  // The send-key prompt, a dialog of the toolkit's own.
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
  drv::InputBoxInfo prompt = p.app.WaitInputBox();
  ASSERT_TRUE(prompt);
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(prompt.box, "send-key-prompt"));
  ASSERT_TRUE(drv::Answer(prompt.box, IDCANCEL));
  ASSERT_TRUE(p.Close(settings, p.main));

  HWND about = p.Open({"&H.帮助", "关于"}, "关于 Repliqo");
  ASSERT_NE(about, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(about, "about"));
  // The logo is drawn at the screen's scale, filling the box laid out for it.
  SIZE logo = drv::OuterSize(drv::Control(about, app::kAboutLogo));
  EXPECT_EQ(logo.cx, MulDiv(110, dpi, 96));
  EXPECT_EQ(logo.cy, MulDiv(110, dpi, 96));
  ASSERT_NO_FATAL_FAILURE(p.CloseByButton(about, app::kAboutClose, p.main));

  HWND editor = p.Open({"&C.查看", "数据库编辑器"}, "数据库编辑器");
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(editor, "raw-editor"));
  ASSERT_TRUE(drv::MouseDown(drv::Control(editor, app::kEditorHelpLink)));
  HWND help = p.app.Wait(drv::Match().Text("数据库编辑器帮助文件"));
  ASSERT_NE(help, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(help, "help"));
  // The format sample holds more lines than it shows: all of it can be scrolled to.
  EXPECT_TRUE(drv::Style(drv::Control(help, app::kHelpFormatSample)) & WS_VSCROLL);
  ASSERT_NO_FATAL_FAILURE(p.CloseByButton(help, app::kHelpClose, editor));
  ASSERT_TRUE(p.Close(editor, p.main));

  HWND restore = p.Open({"&C.查看", "恢复备份…"}, "恢复备份");
  ASSERT_NE(restore, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectWindowFits(restore, "restore"));
  ASSERT_NO_FATAL_FAILURE(p.CloseByButton(restore, app::kRestoreCloseButton, p.main));
  EXPECT_TRUE(p.app.Running());
}

// A window moved to a monitor of another DPI (per-monitor awareness) takes that DPI's fonts,
// places and sizes, and back again.
TEST(Dpi, MovingToAScreenOfAnotherDpiRescalesTheWindow) {
  const int dpi = ScreenDpi();
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.app.Start(p.install));
  p.main = p.app.WaitMainWindow();
  ASSERT_NE(p.main, nullptr);
  ASSERT_TRUE(drv::Settle(p.main));
  auto keywordLabelHeight = [&] {
    auto fits = drv::ReadTextFits(p.main);
    if (fits)
      for (const drv::TextFit& f : *fits)
        if (f.id == app::kKeywordLabel) return static_cast<int>(f.needed.cy);
    return 0;
  };
  const int labelHeight = keywordLabelHeight();  // three lines of the font at the screen's DPI
  ASSERT_GT(labelHeight, 0);
  // The other monitor's DPI keeps the window within the test screen.
  const int otherDpi = dpi == 120 ? 96 : 120;
  int present = dpi;
  for (int monitorDpi : {otherDpi, dpi}) {
    SCOPED_TRACE(monitorDpi);
    ASSERT_TRUE(drv::SimulateDpiChange(p.main, monitorDpi, present));
    present = monitorDpi;
    ASSERT_TRUE(drv::Settle(p.main));
    SIZE size = drv::OuterSize(p.main);
    EXPECT_EQ(size.cx, MulDiv(MulDiv(516, dpi, 96), monitorDpi, dpi));
    RECT keywords = drv::RectInParent(drv::Control(p.main, app::kKeywordList));
    EXPECT_EQ(keywords.left, MulDiv(13 + 16, monitorDpi, 96));
    EXPECT_EQ(keywords.right - keywords.left, MulDiv(219, monitorDpi, 96));
    auto controls = drv::ReadControls(p.main);
    ASSERT_TRUE(controls);
    for (const std::string& overlap : drv::TextOverlaps(*controls)) ADD_FAILURE() << overlap;
    auto fits = drv::ReadTextFits(p.main);
    ASSERT_TRUE(fits);
    for (const drv::TextFit& f : *fits) {
      EXPECT_TRUE(f.Fits()) << "control " << f.id << " needs " << f.needed.cx << "x" << f.needed.cy << " in "
                            << f.room.cx << "x" << f.room.cy;
      if (f.id == app::kKeywordLabel) {
        EXPECT_NEAR(f.needed.cy, MulDiv(labelHeight, monitorDpi, dpi), 4) << "the font follows the DPI";
      }
    }
  }
  EXPECT_TRUE(p.app.Running());
}

}  // namespace
