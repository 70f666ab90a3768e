// The menu item "内存优化" of the installed program: its check, the stored Optimization key
// and the trimming plug-in it binds at the first tick, driven from outside as a user would.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/installed_program.h"
#include "app/program/stored_settings.h"

namespace {

constexpr char kSection[] = "系统配置";
const std::vector<std::string> kItem = {"&T.工具", "内存优化"};
constexpr char kMissingExport[] = "无法找到指定DLL库文件“\\plugin\\Kestrum.dll”中的输出命令“cleanup”";

struct Program : e2e::Program {
  std::string Optimization() const { return install.IniRead("config.ini", kSection, app::config_keys::kOptimization); }
  bool SetOptimization(const char* value) const {  // nullptr removes the key
    return WritePrivateProfileStringA(kSection, app::config_keys::kOptimization, value, install.Path("config.ini").c_str()) != FALSE;
  }
  std::optional<bool> ItemChecked() const { return drv::MenuChecked(main, kItem); }
  bool ItemBecomes(bool checked) const {
    return drv::WaitUntil([&] { return ItemChecked() == std::optional<bool>(checked); });
  }
};

using e2e::Start;

int MessageBoxCount(const drv::App& app) {
  int n = 0;
  for (HWND h : app.Windows())
    if (drv::IsMessageBox(h)) ++n;
  return n;
}

// Posts the menu command twice while the program's GUI thread is held, so that both clicks
// are taken before any timer tick, as when a busy program catches up on two quick clicks.
bool ClickTwiceBeforeAnyTick(HWND main) {
  auto bar = drv::ReadMenuBar(main);
  const drv::MenuItem* item = bar ? drv::FindMenuItem(*bar, kItem) : nullptr;
  if (!item) return false;
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(main, nullptr));
  if (!thread) return false;
  bool ok = SuspendThread(thread) != static_cast<DWORD>(-1);
  for (int i = 0; ok && i < 2; ++i) ok = PostMessageA(main, WM_COMMAND, MAKEWPARAM(item->id, 0), 0) != FALSE;
  ResumeThread(thread);
  CloseHandle(thread);
  return ok;
}

TEST(MemoryOptimisation, StartUpAppliesTheStoredValue) {
  struct Case {
    const char* stored;  // nullptr: key absent
    bool checked;
  };
  const Case cases[] = {{"1", true}, {"0", false}, {"on", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(p.SetOptimization(c.stored));
    ASSERT_NO_FATAL_FAILURE(Start(p));
    EXPECT_EQ(p.ItemChecked(), std::optional<bool>(c.checked));
    EXPECT_EQ(p.Optimization(), c.stored ? c.stored : "") << "start-up writes nothing";
    ASSERT_TRUE(drv::Settle(p.main));
    EXPECT_TRUE(p.app.Running()) << "the plug-in is installed, so trimming runs quietly";
    EXPECT_FALSE(p.app.FindMessageBox());
  }
}

// Each click flips the check and stores the new state; two clicks restore both.
TEST(MemoryOptimisation, TwoClicksReturnTheItemAndTheKeyToTheirFirstState) {
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "first on" : "first off");
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(p.SetOptimization(first ? "1" : "0"));
    ASSERT_NO_FATAL_FAILURE(Start(p));
    ASSERT_EQ(p.ItemChecked(), std::optional<bool>(first));
    for (bool state : {!first, first}) {
      ASSERT_TRUE(drv::InvokeMenu(p.main, kItem));
      EXPECT_TRUE(p.ItemBecomes(state));
      EXPECT_EQ(p.Optimization(), state ? "1" : "0");
    }
    ASSERT_TRUE(drv::Settle(p.main));
    EXPECT_TRUE(p.app.Running());
    EXPECT_FALSE(p.app.FindMessageBox());
  }
}

// Without the plug-in a tick is fatal, which makes the timer visible: two clicks taken before
// the first tick leave it stopped, and the next click starts it again.
TEST(MemoryOptimisation, TwoClicksStopTheTimerAgain) {
  Program p;
  ASSERT_TRUE(p.install.Ok());
  ASSERT_TRUE(p.install.Remove("plugin\\Kestrum.dll"));
  ASSERT_NO_FATAL_FAILURE(Start(p));
  ASSERT_TRUE(ClickTwiceBeforeAnyTick(p.main));
  ASSERT_TRUE(drv::Settle(p.main));
  EXPECT_EQ(p.ItemChecked(), std::optional<bool>(false));
  EXPECT_EQ(p.Optimization(), "0");
  // The program goes on handling events for many timer periods: a modal window opens and
  // closes, and no tick comes.
  ASSERT_TRUE(drv::InvokeMenu(p.main, {"&T.工具", "系统设置"}));
  HWND settings = p.app.Wait(drv::Match().Text("系统设置"));
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::Settle(settings));
  ASSERT_TRUE(drv::CloseBox(settings));
  ASSERT_TRUE(drv::WaitUntil([&] { return !IsWindow(settings); }));
  ASSERT_TRUE(drv::Settle(p.main));
  EXPECT_FALSE(p.app.FindMessageBox());
  EXPECT_TRUE(p.app.Running());

  ASSERT_TRUE(drv::InvokeMenu(p.main, kItem));
  drv::MessageBoxInfo box = p.app.WaitMessageBox();
  ASSERT_TRUE(box) << "the timer did not start again";
  EXPECT_EQ(box.text, kMissingExport);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  ASSERT_TRUE(drv::Settle(p.main));
  EXPECT_TRUE(p.app.Running());
}

// Trimming runs at most once a second, however short the timer period the toggle asks for,
// stored on at start-up or switched on from the menu.
TEST(MemoryOptimisation, TrimsAtMostOnceASecond) {
  for (bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "switched on from the menu" : "stored on");
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(drv::CopyTree(drv::JoinPath(drv::TestBinDir(), "recording\\Kestrum.dll"),
                              p.install.Path("plugin\\Kestrum.dll")));
    ASSERT_TRUE(p.SetOptimization(fromMenu ? "0" : "1"));
    ASSERT_NO_FATAL_FAILURE(Start(p));
    if (fromMenu) {
      ASSERT_TRUE(drv::InvokeMenu(p.main, kItem));
    }
    auto calls = [&] { return p.install.Read("plugin\\calls").size(); };
    ASSERT_TRUE(drv::WaitUntil([&] { return calls() >= 1; })) << "never trimmed";
    const ULONGLONG from = GetTickCount64();
    const size_t before = calls();
    Sleep(3500);
    const size_t made = calls() - before;
    const ULONGLONG seconds = (GetTickCount64() - from) / 1000;
    EXPECT_LE(made, seconds + 1) << "calls in " << seconds << " s";
    EXPECT_GE(made, 1u) << "trimming stopped";
    EXPECT_EQ(p.ItemChecked(), std::optional<bool>(true));
    EXPECT_EQ(p.Optimization(), "1");
    EXPECT_TRUE(p.app.Running());
  }
}

// A missing plug-in file or export: one error box naming both. Trimming is switched off and
// stored off before the box comes, so the program works on without it and the next start
// meets no box (a stored "1" once locked the user out: every start ended at the first tick).
TEST(MemoryOptimisation, MissingPluginShowsTheErrorOnceAndTrimmingStaysOff) {
  struct Case {
    const char* name;
    bool (*prepare)(const drv::Installation&);
    bool fromMenu;  // else stored on before start-up
  };
  const Case cases[] = {
      {"library missing, switched on from the menu",
       [](const drv::Installation& i) { return i.Remove("plugin\\Kestrum.dll"); }, true},
      {"export missing, switched on from the menu",
       [](const drv::Installation& i) {
         // A library of ours that exports something else.
         return drv::CopyTree(drv::JoinPath(drv::TestBinDir(), "driver_hook.dll"), i.Path("plugin\\Kestrum.dll"));
       },
       true},
      {"plugin folder missing, stored on", [](const drv::Installation& i) { return i.Remove("plugin"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    ASSERT_TRUE(p.install.Ok());
    ASSERT_TRUE(c.prepare(p.install));
    ASSERT_TRUE(p.SetOptimization(c.fromMenu ? "0" : "1"));
    ASSERT_NO_FATAL_FAILURE(Start(p));
    if (c.fromMenu) {
      ASSERT_TRUE(drv::InvokeMenu(p.main, kItem));
    }

    drv::MessageBoxInfo box = p.app.WaitMessageBox();
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(box.title, "错误");
    EXPECT_EQ(box.text, kMissingExport);
    EXPECT_EQ(box.owner, p.main);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    // The timer keeps ticking under the box: still one box, and the program waits for OK.
    ASSERT_TRUE(drv::Settle(box.box));
    ASSERT_TRUE(drv::Settle(box.box));
    EXPECT_EQ(MessageBoxCount(p.app), 1);
    EXPECT_TRUE(p.app.Running());
    EXPECT_EQ(p.Optimization(), "0") << "stored off before the box";

    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(p.main));
    EXPECT_TRUE(p.app.Running());
    EXPECT_EQ(p.ItemChecked(), std::optional<bool>(false));
    // More than a trimming period: no second box.
    EXPECT_FALSE(drv::WaitUntil([&] { return static_cast<bool>(p.app.FindMessageBox()); }, 2500));
    p.app.Kill();
    ASSERT_TRUE(p.app.WaitExit());

    drv::App next;
    ASSERT_TRUE(next.Start(p.install));
    HWND main = next.WaitMainWindow();
    ASSERT_NE(main, nullptr) << "the next start comes up";
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_EQ(drv::MenuChecked(main, kItem), std::optional<bool>(false));
    EXPECT_FALSE(drv::WaitUntil([&] { return static_cast<bool>(next.FindMessageBox()); }, 2500));
    EXPECT_TRUE(next.Running());
  }
}

}  // namespace
