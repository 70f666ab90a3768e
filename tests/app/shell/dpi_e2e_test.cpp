// The program's windows on screens of 96, 120, 144 and 192 DPI (Wine's LogPixels, one prefix
// each): the geometry is scaled from 96 DPI, the fonts are the system's at that DPI, and every
// control's text fits the control in its font, measured inside the program. Each window is
// saved as a screenshot for a person to look at.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "app/info/about_help.h"
#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
#include "app/thesaurus/raw_editor.h"
#include "tests/driver/driver.h"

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

// Every text of the window fits its control; the window is saved as "<name>-<system>.bmp".
void ExpectTextsFit(HWND window, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(drv::Settle(window));
  const std::string shot = drv::JoinPath(drv::EnvVar("REPLIQO_SCREENSHOTS"), name + "-" + SystemName() + ".bmp");
  EXPECT_TRUE(drv::SaveScreenshot(window, shot)) << shot;
  auto fits = drv::ReadTextFits(window);
  ASSERT_TRUE(fits) << "the program did not answer";
  EXPECT_FALSE(fits->empty());
  for (const drv::TextFit& f : *fits) {
    EXPECT_TRUE(f.Fits()) << "control " << f.id << " \"" << f.text << "\" needs " << f.needed.cx << "x"
                          << f.needed.cy << " in " << f.room.cx << "x" << f.room.cy;
  }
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
  ASSERT_TRUE(p.install.IniWrite("config.ini", "系统配置", "Set", "2"));
  ASSERT_TRUE(p.install.IniWrite("config.ini", "系统配置", "Hotkey", "2"));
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
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(p.main, "main"));

  HWND settings = p.Open({"&T.工具", "系统设置"}, "系统设置");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(drv::Text(drv::Control(settings, app::kSettingsHotkeyLabel)), "发送热键：Ctrl+回车键");
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(settings, "settings"));
  // The send-key prompt, a dialog of the toolkit's own.
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
  drv::InputBoxInfo prompt = p.app.WaitInputBox();
  ASSERT_TRUE(prompt);
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(prompt.box, "send-key-prompt"));
  ASSERT_TRUE(drv::Answer(prompt.box, IDCANCEL));
  ASSERT_TRUE(p.Close(settings, p.main));

  HWND about = p.Open({"&H.帮助", "关于"}, "关于 Repliqo");
  ASSERT_NE(about, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(about, "about"));
  ASSERT_TRUE(p.Close(about, p.main));

  HWND editor = p.Open({"&C.查看", "数据库编辑器"}, "数据库编辑器");
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(editor, "raw-editor"));
  ASSERT_TRUE(drv::MouseDown(drv::Control(editor, app::kEditorHelpLink)));
  HWND help = p.app.Wait(drv::Match().Text("数据库编辑器帮助文件"));
  ASSERT_NE(help, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectTextsFit(help, "help"));
  // The format sample holds more lines than it shows: all of it can be scrolled to.
  EXPECT_TRUE(drv::Style(drv::Control(help, app::kHelpFormatSample)) & WS_VSCROLL);
  ASSERT_TRUE(p.Close(help, editor));
  ASSERT_TRUE(p.Close(editor, p.main));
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
