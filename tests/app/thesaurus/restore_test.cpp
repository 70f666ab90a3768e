// Getting backups back: the list the restore window shows, a whole backup restored (the file
// before and after, and the backup of what it replaced), one deleted entry brought back.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/thesaurus/backups.h"
#include "app/thesaurus/restore.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace {

// A fresh folder with the thesaurus in it, named after the test.
std::wstring Thesaurus(const std::string& bytes) {
  const std::wstring folder = L".\\恢复_" + tk::WideFrom936(::testing::UnitTest::GetInstance()->current_test_info()->name());
  tk::RemoveFolderTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder + L"\\Thesaurus.db";
  EXPECT_TRUE(tk::WriteWholeFile(path, bytes));
  return path;
}

TEST(Restore, BackupNamesGiveTheirTime) {
  EXPECT_EQ(app::BackupTime(L"C:\\d\\backup\\Thesaurus-20261231-142005-123.db"), "2026-12-31 14:20:05");
  EXPECT_EQ(app::BackupTime(L"Thesaurus-20260101-000000-000.db"), "2026-01-01 00:00:00");
  EXPECT_EQ(app::BackupTime(L"Thesaurus-old.db"), "");
  EXPECT_EQ(app::SizeText(800), "800 字节");
  EXPECT_EQ(app::SizeText(12595), "12.3 KB");
  EXPECT_EQ(app::SizeText(4718592), "4.5 MB");
}

TEST(Restore, AWholeBackupReplacesTheThesaurusAfterItIsBackedUp) {
  const std::string v1 = "[a]\r\n回答=1\r\n[b]\r\n回答=2\r\n", v2 = "[a]\r\n回答=改过\r\n";
  const std::wstring path = Thesaurus(v1);
  ASSERT_TRUE(app::BackUpThesaurus(path));
  ASSERT_TRUE(tk::SaveFileAtomically(path, v2));
  std::vector<app::BackupInfo> backups = app::DescribeBackups(path);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].entries, 2u);
  EXPECT_EQ(backups[0].size, v1.size());
  EXPECT_EQ(backups[0].when, app::BackupTime(backups[0].path));

  ASSERT_EQ(app::RestoreBackup(path, backups[0].path), app::RestoreFailure::None);
  EXPECT_EQ(tk::ReadWholeFile(path), v1);
  backups = app::DescribeBackups(path);
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(tk::ReadWholeFile(backups[0].path), v2) << "newest first: the replaced file";
  EXPECT_EQ(tk::ReadWholeFile(backups[1].path), v1);
  EXPECT_GE(backups[0].when, backups[1].when);

  EXPECT_EQ(app::RestoreBackup(path, backups[0].path + L".missing"), app::RestoreFailure::BackupUnreadable);
  EXPECT_EQ(tk::ReadWholeFile(path), v1);
}

TEST(Restore, TheOldestOfAFullSetOfBackupsCanBeRestored) {
  // Backing the thesaurus up first drops the oldest backup: the one being restored.
  const std::wstring path = Thesaurus("");
  for (size_t i = 0; i < app::kBackupsKept; ++i) {
    ASSERT_TRUE(tk::SaveFileAtomically(path, "[v" + std::to_string(i) + "]\r\n回答=x\r\n"));
    ASSERT_TRUE(app::BackUpThesaurus(path));
  }
  ASSERT_TRUE(tk::SaveFileAtomically(path, "[now]\r\n回答=x\r\n"));
  std::vector<app::BackupInfo> backups = app::DescribeBackups(path);
  ASSERT_EQ(backups.size(), app::kBackupsKept);
  ASSERT_EQ(app::RestoreBackup(path, backups.back().path), app::RestoreFailure::None);
  EXPECT_EQ(tk::ReadWholeFile(path), "[v0]\r\n回答=x\r\n");
  backups = app::DescribeBackups(path);
  EXPECT_EQ(backups.size(), app::kBackupsKept);
  EXPECT_EQ(tk::ReadWholeFile(backups.front().path), "[now]\r\n回答=x\r\n");
}

TEST(Restore, ADeletedEntryComesBackFromTheBackupBeforeTheDelete) {
  const std::string original = "[a]\r\n回答=1\r\n[b]\r\n方式=设置匹配问\r\n回答=二|:|三\r\n优先级=1\r\n[c]\r\n回答=3\r\n";
  const std::wstring path = Thesaurus(original);
  app::Thesaurus thesaurus;
  thesaurus.Load(path);
  // What the main window does: a backup, then the delete.
  ASSERT_TRUE(app::BackUpThesaurus(path));
  ASSERT_TRUE(thesaurus.DeleteEntry("b", nullptr));
  const std::string afterDelete = "[a]\r\n回答=1\r\n[c]\r\n回答=3\r\n";
  ASSERT_EQ(tk::ReadWholeFile(path), afterDelete);
  const std::wstring before = app::DescribeBackups(path).front().path;

  app::RowChange change;
  ASSERT_EQ(app::RestoreEntry(thesaurus, before, "b", &change), app::RestoreFailure::None);
  EXPECT_EQ(tk::ReadWholeFile(path), afterDelete + "[b]\r\n方式=设置匹配问\r\n回答=二|:|三\r\n优先级=1\r\n")
      << "every key of the entry, in its order";
  EXPECT_EQ(app::CopyRows(thesaurus.Keywords()), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(change.first, 2u);
  std::vector<app::BackupInfo> backups = app::DescribeBackups(path);
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(tk::ReadWholeFile(backups[0].path), afterDelete) << "the replaced file is backed up";
  EXPECT_EQ(app::RestoreEntry(thesaurus, before, "没有", &change), app::RestoreFailure::BackupUnreadable);
}

}  // namespace
