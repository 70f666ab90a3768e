// The installed program's start-up, main window, menus, close confirmation and
// configuration files, driven from outside as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "tests/driver/driver.h"
#include "tests/support/installed_program.h"
#include "app/program/stored_settings.h"

namespace {

constexpr char kCaption[] = "Repliqo(网络营销、聊天达人必备) - www.vantrel.com";
constexpr char kExitQuestion[] = "退出后本系统将无法继续为您服务，请问是否确定要退出？";

using Started = e2e::Program;
using e2e::Start;

TEST(MainWindow, CaptionSizeControlsAndGeometry) {
  Started s;
  Start(s);
  EXPECT_EQ(drv::Text(s.main), kCaption);
  SIZE size = drv::OuterSize(s.main);
  EXPECT_EQ(size.cx, 516);
  EXPECT_EQ(size.cy, 314);

  struct Expected {
    int id;
    const char* cls;
    const char* text;
    int x, y, w, h;
  };
  // Controls in the group box are measured from it (13, 9).
  const Expected controls[] = {
      {app::kEntryGroup, "Button", "词条管理", 13, 9, 484, 199},
      {app::kSearchBox, "Edit", "", 13 + 16, 9 + 18, 219, 21},  // empty: its cue text shows
      {app::kKeywordList, "ListBox", "", 13 + 16, 9 + 43, 219, 118},
      {app::kTeamStatusLabel, "Static", "", 13 + 16, 9 + 164, 219, 30},  // empty without a team thesaurus
      {app::kKeywordLabel, "Static", "关键词", 13 + 241, 9 + 18, 16, 42},
      {app::kKeywordBox, "Edit", "", 13 + 259, 9 + 17, 208, 46},
      {app::kReplyLabel, "Static", "回复语", 13 + 241, 9 + 74, 16, 45},
      {app::kReplyList, "ListBox", "", 13 + 259, 9 + 72, 208, 82},
      {app::kAddReplyButton, "Button", "添加", 13 + 257, 9 + 167, 48, 20},
      {app::kDeleteReplyButton, "Button", "删除", 13 + 314, 9 + 167, 48, 20},
      {app::kEditReplyButton, "Button", "编辑", 13 + 371, 9 + 167, 48, 20},
      {app::kClearRepliesButton, "Button", "清空", 13 + 428, 9 + 167, 48, 20},
      {app::kSaveEntryButton, "Button", "添加", 302, 219, 80, 24},
      {app::kDeleteEntryButton, "Button", "删除", 398, 219, 80, 24},
      {app::kMakerLabel, "Static", "Vantrel软件有限公司", 13, 232, 131, 24},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.id);
    HWND c = drv::Control(s.main, e.id);
    ASSERT_NE(c, nullptr);
    EXPECT_STRCASEEQ(drv::ClassName(c).c_str(), e.cls);
    EXPECT_EQ(drv::Text(c), e.text);
    RECT r = drv::RectInParent(c);
    EXPECT_EQ(r.left, e.x);
    EXPECT_EQ(r.top, e.y);
    EXPECT_EQ(r.right - r.left, e.w);
    EXPECT_EQ(r.bottom - r.top, e.h);
  }
  // The keyword box takes several lines and scrolls; the lists keep their order.
  LONG box = drv::Style(drv::Control(s.main, app::kKeywordBox));
  EXPECT_TRUE(box & ES_MULTILINE);
  EXPECT_TRUE(box & WS_VSCROLL);
  EXPECT_FALSE(drv::Style(drv::Control(s.main, app::kKeywordList)) & LBS_SORT);
  EXPECT_FALSE(drv::Style(drv::Control(s.main, app::kReplyList)) & LBS_SORT);

  auto bar = drv::ReadMenuBar(s.main);
  ASSERT_TRUE(bar.has_value());
  ASSERT_EQ(bar->size(), 4u);
  const char* tops[] = {"&F.程序", "&C.查看", "&T.工具", "&H.帮助"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*bar)[i].text, tops[i]);
  ASSERT_EQ((*bar)[0].items.size(), 5u);
  EXPECT_EQ((*bar)[0].items[0].text, "导入…");
  EXPECT_EQ((*bar)[0].items[1].text, "导出为 CSV…");
  EXPECT_EQ((*bar)[0].items[2].text, "导出为词库文件…");
  EXPECT_TRUE((*bar)[0].items[3].separator);
  EXPECT_EQ((*bar)[0].items[4].text, "退出");
  ASSERT_EQ((*bar)[1].items.size(), 2u);
  EXPECT_EQ((*bar)[1].items[0].text, "数据库编辑器");
  EXPECT_EQ((*bar)[1].items[1].text, "恢复备份…");
  ASSERT_EQ((*bar)[2].items.size(), 3u);
  EXPECT_EQ((*bar)[2].items[0].text, "系统设置");
  EXPECT_TRUE((*bar)[2].items[1].separator);
  EXPECT_EQ((*bar)[2].items[2].text, "内存优化");
  ASSERT_EQ((*bar)[3].items.size(), 1u);
  EXPECT_EQ((*bar)[3].items[0].text, "关于");
}

// The sample thesaurus fills the keyword list, stored keywords as they stand.
TEST(MainWindow, ShippedInstallationListsTheSampleKeywords) {
  Started s;
  Start(s);
  auto rows = drv::ListItems(drv::Control(s.main, app::kKeywordList));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "你好");
  EXPECT_EQ(rows[1], "价格\\n多少钱");
}

TEST(MainWindow, CloseBoxAsksAndCancelKeepsEverything) {
  Started s;
  Start(s);
  HWND list = drv::Control(s.main, app::kKeywordList);
  ASSERT_TRUE(drv::SelectRow(list, 1));
  ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(drv::Control(s.main, app::kReplyList)) > 0; }));
  auto before = drv::ListItems(drv::Control(s.main, app::kReplyList));

  ASSERT_TRUE(drv::CloseBox(s.main));
  drv::MessageBoxInfo box = s.app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.title, "询问");
  EXPECT_EQ(box.text, kExitQuestion);
  EXPECT_EQ(box.owner, s.main);
  EXPECT_TRUE(box.HasButton(IDOK));
  EXPECT_TRUE(box.HasButton(IDCANCEL));
  ASSERT_TRUE(drv::Answer(box.box, IDCANCEL));
  ASSERT_TRUE(drv::Settle(s.main));
  EXPECT_TRUE(s.app.Running());
  EXPECT_TRUE(drv::IsVisible(s.main));
  EXPECT_EQ(drv::ListSelection(list), 1);
  EXPECT_EQ(drv::ListItems(drv::Control(s.main, app::kReplyList)), before);

  // Esc answers like Cancel.
  ASSERT_TRUE(drv::CloseBox(s.main));
  box = s.app.WaitMessageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::PressEsc(box.box));
  ASSERT_TRUE(drv::WaitClosed(box.box));
  ASSERT_TRUE(drv::Settle(s.main));
  EXPECT_TRUE(s.app.Running());

  ASSERT_TRUE(drv::CloseBox(s.main));
  box = s.app.WaitMessageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::PressButton(box.box, IDOK));
  ASSERT_TRUE(s.app.WaitExit());
  EXPECT_EQ(s.app.ExitCode(), 0u);
}

TEST(MainWindow, ExitMenuItemAsksTheSameQuestion) {
  Started s;
  Start(s);
  ASSERT_TRUE(drv::InvokeMenu(s.main, {"&F.程序", "退出"}));
  drv::MessageBoxInfo box = s.app.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, kExitQuestion);
  EXPECT_EQ(box.title, "询问");
  EXPECT_EQ(box.owner, s.main);
  ASSERT_TRUE(drv::Answer(box.box, IDCANCEL));
  ASSERT_TRUE(drv::Settle(s.main));
  EXPECT_TRUE(s.app.Running());

  ASSERT_TRUE(drv::InvokeMenu(s.main, {"&F.程序", "退出"}));
  box = s.app.WaitMessageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::PressButton(box.box, IDOK));
  ASSERT_TRUE(s.app.WaitExit());
  EXPECT_EQ(s.app.ExitCode(), 0u);
}

// A user file that is missing gets its sample from defaults\ at start-up, quietly; the other
// file keeps the user's bytes. The samples leave both timers stopped.
TEST(Configuration, MissingUserFilesComeFromTheDefaultsAndTheOthersStay) {
  struct Case {
    const char* missing;
    const char* kept;
    std::string keptBytes;
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      {"config.ini", "data\\Thesaurus.db", "[用户的]\r\n回答=自己的回复\r\n", {"用户的"}},
      {"data", "config.ini", "[系统配置]\r\nThesaurus = .\\data\\Thesaurus.db\r\nSet=2\r\nHotkey=2\r\n", {"你好"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    Started s;
    ASSERT_TRUE(s.install.Ok());
    ASSERT_TRUE(s.install.Remove(c.missing));
    ASSERT_TRUE(s.install.Write(c.kept, c.keptBytes));
    // Without the plug-in a running optimisation timer would show its error box at once.
    ASSERT_TRUE(s.install.Remove("plugin\\Kestrum.dll"));
    Start(s);
    EXPECT_FALSE(s.app.FindMessageBox()) << "the defaults were there: nothing to say";
    EXPECT_EQ(s.install.Read(c.kept), c.keptBytes);
    const std::string restored = std::string(c.missing) == "data" ? "data\\Thesaurus.db" : c.missing;
    EXPECT_EQ(s.install.Read(restored), s.install.Read(std::string("defaults\\") + restored));
    auto rows = drv::ListItems(drv::Control(s.main, app::kKeywordList));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], c.keywords[0]);
    EXPECT_EQ(drv::MenuChecked(s.main, {"&T.工具", "内存优化"}), std::optional<bool>(false));
    // A running probe timer would show a hidden main window again within 100 ms.
    ShowWindow(s.main, SW_HIDE);
    EXPECT_FALSE(drv::WaitUntil([&] { return drv::IsVisible(s.main) || s.app.FindMessageBox(); }, 1000));
    EXPECT_TRUE(s.app.Running());
  }
}

TEST(Configuration, ProcessIdIsWrittenAsPlainDecimalAtEveryStart) {
  drv::Installation install;
  ASSERT_TRUE(install.Ok());
  install.IniWrite("bin\\config.ini", "系统配置", app::config_keys::kProcessId, "000");
  DWORD pids[2] = {};
  for (DWORD& pid : pids) {
    drv::App app;
    ASSERT_TRUE(app.Start(install));
    ASSERT_NE(app.WaitMainWindow(), nullptr);
    pid = app.ProcessId();
    // Written once the window has shown and painted: beside a parallel run that may take
    // seconds more than finding the window did.
    EXPECT_TRUE(drv::WaitUntil(
        [&] { return install.IniRead("bin\\config.ini", "系统配置", app::config_keys::kProcessId) == std::to_string(pid); },
        60000));
    app.Kill();
    ASSERT_TRUE(app.WaitExit());
  }
  EXPECT_NE(pids[0], pids[1]);
}

// Starts that must neither crash nor hang.
TEST(Configuration, BadFilesStillStart) {
  struct Case {
    const char* name;
    void (*prepare)(drv::Installation&);
  };
  const Case cases[] = {
      {"missing cursor files",
       [](drv::Installation& i) {
         i.Remove("res\\cursor.cur");
         i.Remove("res\\cursor_down.cur");
       }},
      {"cursor files that are not cursors",
       [](drv::Installation& i) {
         i.Write("res\\cursor.cur", "not a cursor");
         i.Write("res\\cursor_down.cur", std::string(5, '\0'));
       }},
      {"config.ini that is not an INI text",
       [](drv::Installation& i) { i.Write("config.ini", std::string("\x00\xff\xfe[[[=\r\n\x01\x02", 11)); }},
      {"a 10,000-byte value",
       [](drv::Installation& i) {
         i.Write("config.ini", "[系统配置]\r\nThesaurus=" + std::string(10000, 'x') + "\r\nForm=" +
                                   std::string(10000, '1') + "\r\n");
       }},
      {"a config.ini of several megabytes",
       [](drv::Installation& i) {
         std::string big = "[系统配置]\r\n";
         for (int n = 0; big.size() < 4 * 1024 * 1024; ++n) big += "Key" + std::to_string(n) + "=value\r\n";
         big += "Thesaurus=.\\data\\Thesaurus.db\r\n";
         i.Write("config.ini", big);
       }},
      {"no bin folder", [](drv::Installation& i) { i.Remove("bin"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Started s;
    Start(s, c.prepare);
    EXPECT_TRUE(s.app.Running());
    EXPECT_EQ(drv::Text(s.main), kCaption);
  }
}

}  // namespace
