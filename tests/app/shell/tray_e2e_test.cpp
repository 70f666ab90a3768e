// The notification-area icon of the installed program: there while auto show/hide keeps the
// main window hidden, its click and its menu, its return after the shell restarts, and its
// removal when the program ends.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program/stored_settings.h"
#include "tests/driver/driver.h"
#include "toolkit/ui/form.h"

namespace {

constexpr char kSection[] = "系统配置";

struct Hidden {
  drv::Installation install;
  drv::App app;
  HWND main = nullptr;

  // Auto show/hide on and no chat window: the main window hides itself at the first tick.
  void Start() {
    ASSERT_TRUE(install.Ok());
    ASSERT_TRUE(install.IniWrite("config.ini", kSection, app::config_keys::kAutoShowHide, "1"));
    ASSERT_TRUE(app.Start(install));
    ASSERT_TRUE(drv::WaitUntil([&] {
      main = app.Find(drv::Match().Prefix(drv::kMainCaptionPrefix).AnyVisibility());
      return main != nullptr;
    }));
    // Found as soon as it exists: its start-up (shown, icon added) is over once it answers.
    ASSERT_TRUE(drv::Settle(main));
    ASSERT_TRUE(drv::WaitVisible(main, false)) << "auto show/hide did not hide the window";
    ASSERT_TRUE(drv::Settle(main));
  }
  std::string Stored() const { return install.IniRead("config.ini", kSection, app::config_keys::kAutoShowHide); }
};

std::vector<std::string> Texts(const std::vector<drv::MenuItem>& items) {
  std::vector<std::string> texts;
  for (const drv::MenuItem& item : items) texts.push_back(item.separator ? "-" : item.text);
  return texts;
}

// Reads the menu as it opens and closes it again.
std::optional<std::vector<drv::MenuItem>> MenuOf(HWND main) {
  HWND popup = nullptr;
  auto items = drv::OpenTrayMenu(main, tk::TrayMessage(), &popup);
  if (popup) {
    PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    drv::WaitClosed(popup);
  }
  return items;
}

bool AutoShowHideChecked(HWND main) {
  auto items = MenuOf(main);
  const drv::MenuItem* item = items ? drv::FindMenuItem(*items, {"自动显隐"}) : nullptr;
  return item && item->checked;
}

TEST(NotificationIcon, ReachesTheHiddenProgramAndEndsIt) {
  Hidden p;
  ASSERT_NO_FATAL_FAILURE(p.Start());
  EXPECT_TRUE(drv::TrayIconShown(p.main, tk::kTrayIconId)) << "no icon while the window is hidden";

  auto items = MenuOf(p.main);
  ASSERT_TRUE(items) << "no menu";
  EXPECT_EQ(Texts(*items), (std::vector<std::string>{"显示主窗口", "自动显隐", "-", "退出"}));
  EXPECT_TRUE(AutoShowHideChecked(p.main)) << "checked as stored";
  EXPECT_FALSE(drv::IsVisible(p.main)) << "opening the menu shows nothing";

  // A click shows the window, and auto show/hide leaves it there while no chat window comes.
  ASSERT_TRUE(drv::SendTrayMouse(p.main, tk::TrayMessage(), WM_LBUTTONUP, tk::kTrayIconId));
  ASSERT_TRUE(drv::WaitVisible(p.main, true));
  EXPECT_FALSE(drv::WaitUntil([&] { return !drv::IsVisible(p.main); }, 1500)) << "hidden again at once";
  ShowWindow(p.main, SW_HIDE);

  // "显示主窗口" does the same.
  ASSERT_TRUE(drv::ChooseTrayMenuItem(p.main, tk::TrayMessage(), "显示主窗口", tk::kTrayIconId));
  ASSERT_TRUE(drv::WaitVisible(p.main, true));

  // "自动显隐" turns the stored choice over, and the menu follows it.
  ASSERT_TRUE(drv::ChooseTrayMenuItem(p.main, tk::TrayMessage(), "自动显隐", tk::kTrayIconId));
  ASSERT_TRUE(drv::WaitUntil([&] { return p.Stored() == "0"; }));
  EXPECT_FALSE(AutoShowHideChecked(p.main));
  ASSERT_TRUE(drv::ChooseTrayMenuItem(p.main, tk::TrayMessage(), "自动显隐", tk::kTrayIconId));
  ASSERT_TRUE(drv::WaitUntil([&] { return p.Stored() == "1"; }));
  EXPECT_TRUE(AutoShowHideChecked(p.main));

  // "退出" asks first; Cancel keeps the program, OK ends it and takes the icon away.
  for (int answer : {IDCANCEL, IDOK}) {
    ASSERT_TRUE(drv::ChooseTrayMenuItem(p.main, tk::TrayMessage(), "退出", tk::kTrayIconId));
    drv::MessageBoxInfo box = p.app.WaitMessageBox();
    ASSERT_TRUE(box) << "no exit question";
    EXPECT_EQ(box.text, "退出后本系统将无法继续为您服务，请问是否确定要退出？");
    EXPECT_EQ(box.title, "询问");
    ASSERT_TRUE(drv::Answer(box.box, answer));
    if (answer == IDCANCEL) {
      ASSERT_TRUE(drv::Settle(p.main));
      EXPECT_TRUE(p.app.Running());
    }
  }
  ASSERT_TRUE(p.app.WaitExit());
  EXPECT_EQ(p.app.ExitCode(), 0u);
  EXPECT_FALSE(drv::TrayIconShown(p.main, tk::kTrayIconId)) << "the icon outlived the program";
}

// A shell that restarts has lost every icon and says so with "TaskbarCreated": the icon comes back.
TEST(NotificationIcon, ComesBackWhenTheShellRestarts) {
  Hidden p;
  ASSERT_NO_FATAL_FAILURE(p.Start());
  ASSERT_TRUE(drv::TrayIconShown(p.main, tk::kTrayIconId));
  NOTIFYICONDATAW lost{};
  lost.cbSize = sizeof lost;
  lost.hWnd = p.main;
  lost.uID = tk::kTrayIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &lost));
  ASSERT_FALSE(drv::TrayIconShown(p.main, tk::kTrayIconId));
  ASSERT_TRUE(PostMessageW(p.main, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0));
  EXPECT_TRUE(drv::WaitUntil([&] { return drv::TrayIconShown(p.main, tk::kTrayIconId); }));
  EXPECT_FALSE(drv::IsVisible(p.main));
}

}  // namespace
