// The restore window, end to end: an entry deleted by mistake brought back from the backup
// made before the delete, then a whole backup restored; the file before and after each, and
// the backup of what was replaced.
#include <gmock/gmock.h>

#include "app/program/main_window_ids.h"
#include "app/thesaurus/restore_window.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

class RestoreWindow : public MainWindowTest {
protected:
  HWND Open() {
    EXPECT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "恢复备份…"}));
    HWND w = app_.Wait(drv::Match().Text("恢复备份"));
    EXPECT_NE(w, nullptr);
    return w;
  }
  // The newest backups' bytes, newest first.
  Texts BackupFiles() {
    Texts names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(install_.Path("data\\backup\\Thesaurus-*.db").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    do names.push_back(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.rbegin(), names.rend());
    Texts files;
    for (const std::string& n : names) files.push_back(File(("data\\backup\\" + n).c_str()));
    return files;
  }
};

TEST_F(RestoreWindow, BringsBackADeletedEntryThenAWholeBackup) {
  const std::string original = "[a]\r\n回答=1\r\n[b]\r\n回答=二|:|三\r\n方式=设置匹配问\r\n[c]\r\n回答=3\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(original));
  // The delete by mistake.
  ASSERT_NO_FATAL_FAILURE(Select(1));
  drv::MessageBoxInfo ask = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(ask);
  ASSERT_TRUE(drv::Answer(ask.box, IDOK));
  ASSERT_TRUE(NoMessageBox());
  const std::string afterDelete = "[a]\r\n回答=1\r\n[c]\r\n回答=3\r\n";
  ASSERT_EQ(File(), afterDelete);

  HWND w = Open();
  ASSERT_NE(w, nullptr);
  HWND backups = drv::Control(w, app::kRestoreBackupList), keywords = drv::Control(w, app::kRestoreKeywordList);
  ASSERT_EQ(drv::ListCount(backups), 1);
  EXPECT_THAT(drv::ListItem(backups, 0), ::testing::HasSubstr("3 个词条"));
  ASSERT_TRUE(drv::SelectRow(backups, 0));
  ASSERT_TRUE(drv::Settle(w));
  EXPECT_EQ(drv::ListItems(keywords), (Texts{"a", std::string("b") + app::kMissingMark, "c"}));

  // One entry: all its keys come back, at the end, after a backup of the file as it was.
  ASSERT_TRUE(drv::SelectRow(keywords, 1));
  ASSERT_TRUE(drv::Click(drv::Control(w, app::kRestoreEntryButton)));
  ASSERT_TRUE(drv::Settle(w));
  EXPECT_EQ(File(), afterDelete + "[b]\r\n回答=二|:|三\r\n方式=设置匹配问\r\n");
  EXPECT_EQ(Keywords(), (Texts{"a", "c", "b"}));
  EXPECT_EQ(drv::ListItem(keywords, 1), "b");
  Texts files = BackupFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], afterDelete);
  EXPECT_EQ(files[1], original);

  // The whole backup made before the delete.
  const std::string beforeWhole = File();
  ASSERT_TRUE(drv::SelectRow(backups, 1));
  ASSERT_TRUE(drv::Settle(w));
  ASSERT_TRUE(drv::Click(drv::Control(w, app::kRestoreWholeButton)));
  ask = app_.WaitMessageBox();
  ASSERT_TRUE(ask);
  EXPECT_THAT(ask.text, ::testing::HasSubstr("当前词库会先备份"));
  ASSERT_TRUE(drv::Answer(ask.box, IDOK));
  ASSERT_TRUE(drv::Settle(w));
  EXPECT_EQ(File(), original);
  EXPECT_EQ(Keywords(), (Texts{"a", "b", "c"})) << "the main window shows it";
  files = BackupFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], beforeWhole);
  EXPECT_EQ(drv::ListCount(backups), 3);
  ASSERT_TRUE(drv::Click(drv::Control(w, app::kRestoreCloseButton)));
  EXPECT_TRUE(drv::WaitClosed(w));
}

}  // namespace
}  // namespace e2e
