// The driver against a sample window of known layout and behaviour (driver_sample.exe).
#include <gtest/gtest.h>

#include "tests/driver/driver.h"
#include "tests/driver/sample_ids.h"

namespace {

using namespace sample;

constexpr char kCaption[] = "驱动样例 - 主窗口";

class SampleApp : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(install_.Ok()) << "stage copy into " << install_.Dir();
    ASSERT_TRUE(app_.Start(drv::JoinPath(drv::TestBinDir(), "driver_sample.exe"), install_.Dir()));
    main_ = app_.WaitMainWindow("驱动样例");
    ASSERT_NE(main_, nullptr);
  }

  HWND Item(int id) { return drv::Control(main_, id); }
  bool StatusBecomes(const std::string& text) {
    return drv::WaitUntil([&] { return drv::Text(Item(kStatus)) == text; });
  }

  drv::Installation install_;
  drv::App app_;
  HWND main_ = nullptr;
};

TEST(Installation, FreshCopyWithReplacedAndRemovedFiles) {
  std::string firstDir;
  {
    drv::Installation a, b;
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    firstDir = a.Dir();
    EXPECT_NE(a.Dir(), b.Dir());
    for (const char* file : {"Repliqo.exe", "bin\\update.dll", "res\\cursor.cur", "defaults\\config.ini"})
      EXPECT_EQ(a.Read(file), drv::ReadFileBytes(drv::JoinPath(drv::StageDir(), file))) << file;
    // The user's files in place, from the defaults, as after the program's first start.
    for (const char* file : {"config.ini", "data\\Thesaurus.db"})
      EXPECT_EQ(a.Read(file), drv::ReadFileBytes(drv::JoinPath(drv::StageDir(), std::string("defaults\\") + file))) << file;

    std::string bytes("[\xCF\xB5\xCD\xB3]\r\n\0x", 9);
    ASSERT_TRUE(a.Write("config.ini", bytes));
    EXPECT_EQ(a.Read("config.ini"), bytes);
    ASSERT_TRUE(a.Write("new\\deep\\file.db", "x"));
    EXPECT_EQ(a.Read("new\\deep\\file.db"), "x");
    EXPECT_TRUE(a.Remove("res\\cursor.cur"));
    EXPECT_FALSE(a.Exists("res\\cursor.cur"));
    EXPECT_TRUE(a.Exists("res\\cursor_down.cur"));
    ASSERT_TRUE(b.Write("res\\extra.txt", "keep"));
    EXPECT_TRUE(b.Remove("res\\*.cur"));
    EXPECT_FALSE(b.Exists("res\\cursor.cur"));
    EXPECT_FALSE(b.Exists("res\\cursor_down.cur"));
    EXPECT_TRUE(b.Exists("res\\extra.txt"));
    EXPECT_TRUE(a.Remove("bin"));
    EXPECT_FALSE(a.Exists("bin\\update.dll"));
    EXPECT_TRUE(b.Exists("bin\\update.dll")) << "copies are independent";

    ASSERT_TRUE(a.IniWrite("bin\\config.ini", "系统配置", "Process ID", "42"));
    EXPECT_EQ(a.IniRead("bin\\config.ini", "系统配置", "Process ID"), "42");
    EXPECT_EQ(a.IniRead("bin\\config.ini", "系统配置", "Missing"), "");
  }
  EXPECT_FALSE(drv::FileExists(firstDir)) << "removed on destruction";
}

TEST_F(SampleApp, WindowsControlsAndGeometry) {
  EXPECT_EQ(drv::Text(main_), kCaption);
  EXPECT_EQ(drv::ClassName(main_), "DriverSample");
  EXPECT_EQ(app_.Find(drv::Match().Text(kCaption)), main_);
  EXPECT_EQ(app_.Find(drv::Match().Class("driversample")), main_) << "class names match case-insensitively";
  EXPECT_EQ(app_.Find(drv::Match().Text("驱动样例")), nullptr) << "exact caption";
  SIZE outer = drv::OuterSize(main_);
  EXPECT_EQ(outer.cx, 400);
  EXPECT_EQ(outer.cy, 260);

  RECT list = drv::RectInParent(Item(kList));
  EXPECT_EQ(list.left, 10);
  EXPECT_EQ(list.top, 10);
  EXPECT_EQ(list.right - list.left, 150);
  EXPECT_EQ(list.bottom - list.top, 100);
  EXPECT_EQ(drv::ClassName(Item(kList)), "ListBox");
  RECT edit = drv::RectRelativeTo(Item(kEdit), Item(kList));
  EXPECT_EQ(edit.left, 160);
  EXPECT_EQ(edit.top, 0);
  EXPECT_EQ(drv::ProgressPosition(Item(kProgress)), 40);
  EXPECT_EQ(drv::ProgressRange(Item(kProgress)), std::make_pair(0, 200));

  EXPECT_EQ(drv::Text(Item(kEdit)), "初始");
  EXPECT_EQ(drv::Text(Item(kStatus)), "就绪");
  EXPECT_EQ(drv::FindControl(main_, drv::Match().Class("Button").Text("输入")), Item(kInputButton));
  EXPECT_EQ(drv::FindControl(main_, drv::Match().Class("Button"), 1), Item(kInputButton)) << "z-order";
  EXPECT_EQ(drv::ControlId(drv::FindControl(main_, drv::Match().Text("自动"))), kAutoRadio);
  EXPECT_TRUE(drv::IsVisible(Item(kEdit)));
  EXPECT_TRUE(drv::IsEnabled(Item(kAskButton)));
  EXPECT_FALSE(drv::IsEnabled(Item(kDisabledButton)));
  EXPECT_FALSE(drv::Click(Item(kDisabledButton))) << "a disabled button cannot be clicked";
  EXPECT_EQ(drv::CheckState(Item(kManualRadio)), 1);
  EXPECT_EQ(drv::CheckState(Item(kAutoRadio)), 0);
  EXPECT_EQ(drv::Control(main_, 999), nullptr);
}

TEST_F(SampleApp, ChecksRadiosAndSettle) {
  HWND check = Item(kOptionCheck);
  ASSERT_TRUE(drv::Click(check));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(drv::CheckState(check), 1) << "read at once after Settle, no polling";
  ASSERT_TRUE(drv::Click(check));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(drv::CheckState(check), 0);

  ASSERT_TRUE(drv::Click(Item(kAutoRadio)));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(drv::CheckState(Item(kAutoRadio)), 1);
  EXPECT_EQ(drv::CheckState(Item(kManualRadio)), 0);

  ASSERT_TRUE(drv::MouseDown(Item(kStatus)));
  EXPECT_TRUE(StatusBecomes("clicked"));
}

TEST_F(SampleApp, ListRowsSelectionAndDoubleClick) {
  HWND list = Item(kList);
  EXPECT_EQ(drv::ListCount(list), 3);
  EXPECT_EQ(drv::ListItems(list), (std::vector<std::string>{"甲", "乙", "丙丁"}));
  EXPECT_EQ(drv::ListItem(list, 5), "");
  EXPECT_EQ(drv::ListSelection(list), -1);
  EXPECT_EQ(drv::ListTopIndex(list), 0);

  ASSERT_TRUE(drv::SelectRow(list, 1));
  EXPECT_TRUE(StatusBecomes("sel:乙"));
  EXPECT_EQ(drv::ListSelection(list), 1);
  ASSERT_TRUE(drv::DoubleClickRow(list, 2));
  EXPECT_TRUE(StatusBecomes("dbl:丙丁"));
  EXPECT_EQ(drv::ListSelection(list), 2);
  EXPECT_FALSE(drv::SelectRow(list, 3)) << "no such row";
}

TEST_F(SampleApp, MessageBoxTextButtonsOwnerAndAnswers) {
  ASSERT_TRUE(drv::SetText(Item(kEdit), "你好，世界"));
  EXPECT_EQ(drv::Text(Item(kEdit)), "你好，世界");
  EXPECT_FALSE(app_.FindMessageBox());

  struct Case {
    const char* how;
    int button;  // 0: Esc
    const char* status;
  } cases[] = {{"Cancel", IDCANCEL, "cancel"}, {"Esc", 0, "cancel"}, {"OK", IDOK, "ok"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(drv::Click(Item(kAskButton)));
    drv::MessageBoxInfo box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "询问");
    EXPECT_EQ(box.text, "你好，世界");
    EXPECT_EQ(box.owner, main_);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_FALSE(box.HasButton(IDYES));
    EXPECT_FALSE(drv::IsInputBox(box.box));
    EXPECT_FALSE(drv::Click(Item(kAskButton))) << "the owner is disabled while the box is open";
    if (c.button) {
      ASSERT_TRUE(drv::Answer(box.box, c.button));
    } else {
      ASSERT_TRUE(drv::PressEsc(box.box));
      ASSERT_TRUE(drv::WaitClosed(box.box));
    }
    EXPECT_TRUE(StatusBecomes(c.status));
  }
}

TEST_F(SampleApp, InputBoxTypeOkAndCancel) {
  ASSERT_TRUE(drv::Click(Item(kInputButton)));
  drv::InputBoxInfo box = app_.WaitInputBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.title, "输入框");
  EXPECT_EQ(box.prompt, "请输入：");
  EXPECT_EQ(box.text, "初始");
  EXPECT_EQ(box.owner, main_);
  EXPECT_FALSE(drv::IsMessageBox(box.box));
  ASSERT_TRUE(drv::TypeInto(box.box, "新的内容"));
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  EXPECT_TRUE(StatusBecomes("input ok"));
  EXPECT_EQ(drv::Text(Item(kEdit)), "新的内容");

  ASSERT_TRUE(drv::Click(Item(kInputButton)));
  box = app_.WaitInputBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, "新的内容");
  ASSERT_TRUE(drv::TypeInto(box.box, "丢弃"));
  ASSERT_TRUE(drv::PressEsc(box.box));
  ASSERT_TRUE(drv::WaitClosed(box.box));
  EXPECT_TRUE(StatusBecomes("input cancel"));
  EXPECT_EQ(drv::Text(Item(kEdit)), "新的内容");

  ASSERT_TRUE(drv::Click(Item(kInputButton)));
  box = app_.WaitInputBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::TypeInto(box.box, ""));
  EXPECT_FALSE(drv::TypeKeys(box.edit, "中")) << "typed keys are ASCII only";
  ASSERT_TRUE(drv::TypeKeys(box.edit, "ab 12"));
  ASSERT_TRUE(drv::PressEnter(box.box));
  ASSERT_TRUE(drv::WaitClosed(box.box));
  EXPECT_TRUE(StatusBecomes("input ok"));
  EXPECT_EQ(drv::Text(Item(kEdit)), "ab 12");
}

TEST_F(SampleApp, MenuTextsChecksAndCommands) {
  auto bar = drv::ReadMenuBar(main_);
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->size(), 2u);
  EXPECT_EQ((*bar)[0].text, "&F.文件");
  EXPECT_EQ((*bar)[1].text, "&T.工具");
  const std::vector<drv::MenuItem>& tools = (*bar)[1].items;
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(tools[0].text, "选项");
  EXPECT_TRUE(tools[1].separator);
  EXPECT_EQ(tools[2].text, "更多");
  const drv::MenuItem* deep = drv::FindMenuItem(*bar, {"&T.工具", "更多", "深层"});
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->id, 203u);
  EXPECT_EQ(drv::FindMenuItem(*bar, {"&T.工具", "缺少"}), nullptr);

  EXPECT_EQ(drv::MenuChecked(main_, {"&T.工具", "选项"}), std::optional<bool>(false));
  ASSERT_TRUE(drv::InvokeMenu(main_, {"&T.工具", "选项"}));
  EXPECT_TRUE(drv::WaitUntil([&] { return drv::MenuChecked(main_, {"&T.工具", "选项"}) == true; }));
  EXPECT_FALSE(drv::MenuChecked(main_, {"&T.工具", "缺少"}));
  EXPECT_FALSE(drv::InvokeMenu(main_, {"&T.工具", "更多"})) << "a pop-up is no command";
  ASSERT_TRUE(drv::InvokeMenu(main_, {"&T.工具", "更多", "深层"}));
  EXPECT_TRUE(StatusBecomes("deep"));

  ASSERT_TRUE(drv::InvokeMenu(main_, {"&F.文件", "退出"}));
  ASSERT_TRUE(app_.WaitExit());
  EXPECT_EQ(app_.ExitCode(), 7u);
}

TEST_F(SampleApp, CloseConfirmationCancelKeepsRunningOkExits) {
  ASSERT_TRUE(drv::CloseBox(main_));
  drv::MessageBoxInfo box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, "确定退出？");
  ASSERT_TRUE(drv::Answer(box.box, IDCANCEL));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_TRUE(app_.Running());
  EXPECT_TRUE(drv::IsVisible(main_));
  EXPECT_EQ(app_.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

  ASSERT_TRUE(drv::Close(main_));
  box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::PressButton(box.box, IDOK));
  ASSERT_TRUE(app_.WaitExit());
  EXPECT_EQ(app_.ExitCode(), 0u);
  EXPECT_FALSE(app_.Running());
}

TEST(App, KilledOnDestructionAndMissingProgram) {
  drv::Installation install;
  HANDLE process = nullptr;
  {
    drv::App app;
    EXPECT_FALSE(app.Start(drv::JoinPath(drv::TestBinDir(), "no_such_program.exe"), install.Dir()));
    ASSERT_TRUE(app.Start(drv::JoinPath(drv::TestBinDir(), "driver_sample.exe"), install.Dir()));
    ASSERT_NE(app.WaitMainWindow("驱动样例"), nullptr);
    process = OpenProcess(SYNCHRONIZE, FALSE, app.ProcessId());
    ASSERT_NE(process, nullptr);
  }
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
  CloseHandle(process);
}

}  // namespace
