// The thesaurus store through the main window: long entries, untouched bytes, the keyword
// list after a change, backups and a locked thesaurus.
#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/thesaurus/backups.h"
#include "app/thesaurus/store.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

// Entries the save must leave exactly as they are.
const std::string kBefore =
    "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\n回答=您好|:|稍等\n";
const std::string kAfter = "[尾]\r\n回答=x\r\n方式=1";

class StoreThroughWindow : public MainWindowTest {};

TEST_F(StoreThroughWindow, LongEntrySurvivesAndNothingElseChanges) {
  // 12,000 short replies on one line of 144,003 bytes.
  Texts replies;
  for (int i = 0; i < 12000; ++i) replies.push_back(std::string(9, static_cast<char>('a' + i % 26)));
  replies.back() += std::string(144003 - app::JoinReplies(replies).size(), 'z');
  const std::string value = app::JoinReplies(replies);
  ASSERT_EQ(value.size(), 144003u);
  ASSERT_NO_FATAL_FAILURE(Start(kBefore + "[长]\r\n回答=" + value + "\r\n" + kAfter));
  const Texts rows = Keywords();
  ASSERT_EQ(rows, app::KeywordsOfBytes(File()));
  const int longRow = static_cast<int>(std::find(rows.begin(), rows.end(), "长") - rows.begin());
  ASSERT_NO_FATAL_FAILURE(Select(longRow));
  EXPECT_EQ(drv::ListCount(Item(app::kReplyList)), 12000);

  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("新加的"));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), kBefore + "[长]\r\n回答=" + value + "|:|新加的\r\n" + kAfter) << "only the entry's line changed";
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(File()));

  // A new entry: one row more, at the end, as a full reading of the file gives.
  ASSERT_NO_FATAL_FAILURE(SetKeyword("新词"));
  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("甲"));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), kBefore + "[长]\r\n回答=" + value + "|:|新加的\r\n" + kAfter + "\r\n[新词]\r\n回答=甲\r\n");
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(File()));
  EXPECT_EQ(Keywords().back(), "新词");
}

TEST_F(StoreThroughWindow, DeleteAndClearMakeBackupsAndALockedThesaurusIsRefused) {
  const std::string original = kBefore + kAfter;
  ASSERT_NO_FATAL_FAILURE(Start(original));
  const std::string thesaurus = install_.Path(kThesaurus);
  EXPECT_TRUE(app::ListBackups(tk::WideFrom936(thesaurus)).empty());

  ASSERT_NO_FATAL_FAILURE(Select(2));  // 你好
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kClearRepliesButton));
  EXPECT_TRUE(Replies().empty());
  drv::MessageBoxInfo question = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(question);
  ASSERT_TRUE(drv::Answer(question.box, IDOK));
  EXPECT_TRUE(NoMessageBox());
  std::vector<std::wstring> backups = app::ListBackups(tk::WideFrom936(thesaurus));
  ASSERT_EQ(backups.size(), 2u);
  for (const std::wstring& b : backups) EXPECT_EQ(tk::ReadWholeFile(b), original) << b;
  const std::string afterDelete = "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n" + kAfter;
  EXPECT_EQ(File(), afterDelete);
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(File()));

  // Another program holds the thesaurus open against writing: refused, told, nothing changed.
  HANDLE lock = CreateFileA(thesaurus.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_NO_FATAL_FAILURE(SetKeyword("新词"));
  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("甲"));
  drv::MessageBoxInfo refusal = BoxAfterClick(app::kSaveEntryButton);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.title, "Error");
  EXPECT_EQ(refusal.text, "无法保存词条，请检查词库文件是否存在且可写。");
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  CloseHandle(lock);
  EXPECT_EQ(File(), afterDelete);
  EXPECT_EQ(KeywordBox(), "新词") << "what the user typed stays";
  EXPECT_THAT(Replies(), ::testing::ElementsAre("甲"));

  // Held open with write sharing but not delete sharing: the new file is written, but it
  // cannot take the thesaurus's place. The save stops between the two steps, whole.
  lock = CreateFileA(thesaurus.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  refusal = BoxAfterClick(app::kSaveEntryButton);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.text, "无法保存词条，请检查词库文件是否存在且可写。");
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  CloseHandle(lock);
  EXPECT_EQ(File(), afterDelete);
  EXPECT_FALSE(install_.Exists(std::string(kThesaurus) + ".saving")) << "the new file is not left behind";
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(afterDelete));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), afterDelete + "\r\n[新词]\r\n回答=甲\r\n") << "saved once the file is free again";
}

TEST_F(StoreThroughWindow, TypingInTheKeywordListSelectsAndShowsTheEntry) {
  ASSERT_NO_FATAL_FAILURE(Start(Lines({"[Hello]", "回答=hi", "[help]", "回答=h", "[你好]", "回答=您好", "[你们]", "回答=各位"})));
  HWND list = Item(app::kKeywordList);
  // The characters of one prefix are posted together and then waited for: a prefix lasts a
  // second, which a wait between them could outlast on a loaded machine.
  auto Type = [&](UINT message, std::wstring characters) {
    for (wchar_t character : characters)
      EXPECT_TRUE(message == WM_IME_CHAR ? PostMessageW(list, message, character, 0)
                                         : PostMessageA(list, message, character, 0));
    EXPECT_TRUE(drv::Settle(main_));
  };
  Type(WM_CHAR, L"h");
  EXPECT_EQ(drv::ListSelection(list), 0);
  EXPECT_EQ(KeywordBox(), "Hello");
  EXPECT_EQ(Replies(), Texts{"hi"});
  Sleep(1100);
  Type(WM_CHAR, L"hElp");
  EXPECT_EQ(drv::ListSelection(list), 1);
  EXPECT_EQ(Replies(), Texts{"h"});
  Sleep(1100);  // the prefix starts afresh
  Type(WM_IME_CHAR, L"你");
  EXPECT_EQ(drv::ListSelection(list), 2);
  Sleep(1100);
  Type(WM_IME_CHAR, L"你们");
  EXPECT_EQ(drv::ListSelection(list), 3);
  EXPECT_EQ(KeywordBox(), "你们");
  EXPECT_EQ(Replies(), Texts{"各位"});
}

}  // namespace
}  // namespace e2e
