// Import and export through the main window's menu and the system's file dialogs, end to end:
// the summary asked before writing, the backup, the thesaurus file afterwards, and an export of
// what the search shows.
#include <gmock/gmock.h>

#include <cstdlib>

#include "app/program/main_window_ids.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

std::string CsvDir() {
  const char* dir = std::getenv("REPLIQO_CSV_DIR");
  return dir ? dir : ".";
}

class Exchange : public MainWindowTest {
protected:
  // Chooses the file in the file dialog the menu item opens (typed into its name box).
  void ChooseThrough(const std::vector<std::string>& menu, const std::string& path) {
    ASSERT_TRUE(drv::InvokeMenu(main_, menu));
    HWND dialog = app_.Wait(drv::Match().Class("#32770").Owner(main_));
    ASSERT_NE(dialog, nullptr) << "file dialog";
    // The name box: the edit of the file-name combo box (Wine's and Windows' dialogs alike).
    HWND name = nullptr;
    ASSERT_TRUE(drv::WaitUntil([&] {
      name = drv::FindControl(dialog, drv::Match().Class("Edit"));
      return name != nullptr;
    }));
    ASSERT_TRUE(drv::SetText(name, path));
    ASSERT_TRUE(drv::PressButton(dialog, IDOK));
    ASSERT_TRUE(drv::WaitClosed(dialog));
  }
  int Backups() {
    int n = 0;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(install_.Path("data\\backup\\Thesaurus-*.db").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
  }
};

TEST_F(Exchange, ImportAsksWithTheSummaryBacksUpAndMerges) {
  const std::string before = "[价格]\r\n方式=设置匹配问\r\n回答=一百元, 含运费|:|老回复\r\n[hello]\r\n回答=Hi\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(before));
  // Declined: nothing written.
  ASSERT_NO_FATAL_FAILURE(ChooseThrough({"&F.程序", "导入…"}, CsvDir() + "\\python-bom.csv"));
  drv::MessageBoxInfo ask = app_.WaitMessageBox();
  ASSERT_TRUE(ask);
  EXPECT_THAT(ask.text, ::testing::StartsWith("新增 2 个关键词，为 1 个关键词添加 1 条回复，跳过 3 条重复"));
  EXPECT_THAT(ask.text, ::testing::HasSubstr("第 5 行：回复中含有换行符"));
  EXPECT_THAT(ask.text, ::testing::HasSubstr("第 6 行：含有 GBK 无法表示的字符"));
  ASSERT_TRUE(drv::Answer(ask.box, IDCANCEL));
  ASSERT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Backups(), 0);
  // Confirmed: a backup of the file as it was, then the merge.
  ASSERT_NO_FATAL_FAILURE(ChooseThrough({"&F.程序", "导入…"}, CsvDir() + "\\python-bom.csv"));
  ask = app_.WaitMessageBox();
  ASSERT_TRUE(ask);
  ASSERT_TRUE(drv::Answer(ask.box, IDOK));
  ASSERT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), "[价格]\r\n方式=设置匹配问\r\n回答=一百元, 含运费|:|老回复|:|他说\"包邮\"\r\n[hello]\r\n回答=Hi\r\n"
                    "[欧元]\r\n回答=€5\r\n[换行\\n关键词]\r\n回答=keyword on two lines\r\n");
  EXPECT_EQ(Backups(), 1);
  EXPECT_EQ(Keywords(), (Texts{"价格", "hello", "欧元", "换行\\n关键词"}));
}

TEST_F(Exchange, ExportOfTheSearchedEntriesAsAThesaurusFile) {
  ASSERT_NO_FATAL_FAILURE(Start("[价格]\r\n回答=一百元\r\n优先级=1\r\n[售后]\r\n回答=七天\r\n[价钱]\r\n回答=便宜\r\n"));
  ASSERT_TRUE(drv::SetText(Item(app::kSearchBox), "价"));
  ASSERT_TRUE(drv::Settle(main_));
  const std::string target = install_.Path("exported.db");
  ASSERT_NO_FATAL_FAILURE(ChooseThrough({"&F.程序", "导出为词库文件…"}, target));
  drv::MessageBoxInfo done = app_.WaitMessageBox();
  ASSERT_TRUE(done);
  EXPECT_EQ(done.text, "已导出 2 个词条。");
  ASSERT_TRUE(drv::Answer(done.box, IDOK));
  EXPECT_EQ(drv::ReadFileBytes(target), "[价格]\r\n回答=一百元\r\n[价钱]\r\n回答=便宜\r\n");
}

}  // namespace
}  // namespace e2e
