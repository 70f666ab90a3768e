// Editing entries on the main window, end to end: the keyword list, the keyword box and the
// reply list with their buttons, the messages they show and what reaches the thesaurus file.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>

#include "app/program/main_window_ids.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::string LongEntryValue() {
  std::string value;
  for (int i = 0; i < 20; ++i) value += (i ? "|:|回复" : "回复") + std::to_string(i);
  return value;
}

// Rows: 0 a keyword on two lines, 1 an entry with extra keys, 2 Hello, 3 no "回答" key,
// 4 twenty replies (more than the reply list shows at once).
const std::string& Sample() {
  static const std::string text = Lines({
      "[你好\\n在吗]", "回答=您好|:|稍等",
      "[价格]", "方式=设置匹配问", "回答=一百元|:|可以优惠|:|包邮", "优先级=1",
      "[Hello]", "回答=Hi",
      "[空条目]", "方式=设置匹配问",
  }) + "[长列表]\r\n回答=" + LongEntryValue() + "\r\n";
  return text;
}
const Texts kSampleKeywords = {"你好\\n在吗", "价格", "Hello", "空条目", "长列表"};

class EntryEditing : public MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(Sample())); }
};

TEST_F(EntryEditing, SelectingARowShowsItsKeywordAndReplies) {
  EXPECT_EQ(Keywords(), kSampleKeywords);
  struct Case {
    int row;
    std::string keyword;
    int keywordLines;
    Texts replies;
  } cases[] = {
      {0, "你好\r\n在吗", 2, {"您好", "稍等"}},
      {1, "价格", 1, {"一百元", "可以优惠", "包邮"}},
      {3, "空条目", 1, {""}},  // no "回答": one empty row
      {2, "Hello", 1, {"Hi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    ASSERT_NO_FATAL_FAILURE(Select(c.row));
    EXPECT_EQ(KeywordBox(), c.keyword);
    EXPECT_EQ(SendTo(Item(app::kKeywordBox), EM_GETLINECOUNT), c.keywordLines);
    EXPECT_EQ(Replies(), c.replies);
    EXPECT_EQ(drv::ListSelection(Item(app::kKeywordList)), c.row);
  }
  ASSERT_NO_FATAL_FAILURE(Select(4));
  EXPECT_EQ(drv::ListCount(Item(app::kReplyList)), 20);
  EXPECT_EQ(drv::ListItem(Item(app::kReplyList), 19), "回复19");
}

TEST_F(EntryEditing, AddReplyAppendsOnlyAConfirmedNonEmptyText) {
  ASSERT_NO_FATAL_FAILURE(Select(2));
  struct Case {
    const char* how;
    int answer;  // 0: Esc
    std::string typed;
    Texts replies;
  } cases[] = {
      {"Cancel with text", IDCANCEL, "不要", {"Hi"}},
      {"Esc with text", 0, "不要", {"Hi"}},
      {"OK with nothing", IDOK, "", {"Hi"}},
      {"OK with text", IDOK, "新回复", {"Hi", "新回复"}},
      {"OK with blanks", IDOK, "  ", {"Hi", "新回复", "  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    drv::InputBoxInfo box = InputAfterClick(app::kAddReplyButton);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "新建回答");
    EXPECT_EQ(box.prompt, "请输入您欲加入的内容：");
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(box.owner, main_);
    EXPECT_FALSE(drv::IsEnabled(main_)) << "modal";
    ASSERT_TRUE(drv::TypeInto(box.box, c.typed));
    if (c.answer) {
      ASSERT_TRUE(drv::Answer(box.box, c.answer));
    } else {
      ASSERT_TRUE(drv::PressEsc(box.box));
      ASSERT_TRUE(drv::WaitClosed(box.box));
    }
    ASSERT_TRUE(drv::Settle(main_));
    EXPECT_EQ(Replies(), c.replies);
  }
  EXPECT_EQ(File(), Sample()) << "nothing reaches the file before a save";
}

TEST_F(EntryEditing, DeleteAndEditWithoutASelectedReplyRefuse) {
  ASSERT_NO_FATAL_FAILURE(Select(1));
  struct Case {
    int button;
    HWND owner;
  } cases[] = {
      {app::kDeleteReplyButton, main_},
      {app::kEditReplyButton, nullptr},  // this one has no owner window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    drv::MessageBoxInfo box = BoxAfterClick(c.button);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "请先选择一个项目！");
    EXPECT_EQ(box.owner, c.owner);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(drv::IsEnabled(main_)) << "the main window waits for the box";
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(main_));
    EXPECT_FALSE(app_.FindInputBox());
    EXPECT_THAT(Replies(), ElementsAre("一百元", "可以优惠", "包邮"));
  }
}

TEST_F(EntryEditing, DeleteReplyRemovesTheSelectedRowOnly) {
  ASSERT_NO_FATAL_FAILURE(Select(1));
  ASSERT_NO_FATAL_FAILURE(SelectReply(1));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kDeleteReplyButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_THAT(Replies(), ElementsAre("一百元", "包邮"));
  EXPECT_EQ(KeywordBox(), "价格");
  EXPECT_EQ(File(), Sample());
}

TEST_F(EntryEditing, EditReplyReplacesTheRowKeepingSelectionAndScroll) {
  ASSERT_NO_FATAL_FAILURE(Select(4));
  HWND replies = Item(app::kReplyList);
  ASSERT_NO_FATAL_FAILURE(SelectReply(12));
  SendTo(replies, LB_SETTOPINDEX, 10);
  ASSERT_EQ(drv::ListTopIndex(replies), 10) << "the list must be scrollable for this test";
  struct Case {
    const char* how;
    int answer;  // 0: Esc
    std::string typed;
    std::string row12;
  } cases[] = {
      {"Cancel", IDCANCEL, "不要", "回复12"},
      {"Esc", 0, "不要", "回复12"},
      {"OK with nothing", IDOK, "", "回复12"},
      {"OK with text", IDOK, "改过的回复", "改过的回复"},
      {"OK again", IDOK, "再改一次", "再改一次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::string before = drv::ListItem(replies, 12);
    drv::InputBoxInfo box = InputAfterClick(app::kEditReplyButton);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "编辑回复内容");
    EXPECT_EQ(box.prompt, "请编辑您欲修改的内容");
    EXPECT_EQ(box.text, before) << "the selected reply to start from";
    ASSERT_TRUE(drv::TypeInto(box.box, c.typed));
    if (c.answer) {
      ASSERT_TRUE(drv::Answer(box.box, c.answer));
    } else {
      ASSERT_TRUE(drv::PressEsc(box.box));
      ASSERT_TRUE(drv::WaitClosed(box.box));
    }
    ASSERT_TRUE(drv::Settle(main_));
    EXPECT_EQ(drv::ListItem(replies, 12), c.row12);
    EXPECT_EQ(drv::ListCount(replies), 20);
    EXPECT_EQ(drv::ListItem(replies, 11), "回复11");
    EXPECT_EQ(drv::ListItem(replies, 13), "回复13");
    EXPECT_EQ(drv::ListSelection(replies), 12);
    EXPECT_EQ(drv::ListTopIndex(replies), 10);
  }
  EXPECT_EQ(File(), Sample());
}

TEST_F(EntryEditing, ClearEmptiesTheRepliesWithoutAsking) {
  ASSERT_NO_FATAL_FAILURE(Select(1));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kClearRepliesButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(drv::ListCount(Item(app::kReplyList)), 0);
  EXPECT_EQ(KeywordBox(), "价格");
  EXPECT_EQ(File(), Sample());
}

TEST_F(EntryEditing, SaveAddsNewEntriesAtTheEndAndReplacesExistingOnes) {
  struct Case {
    const char* what;
    int row;              // entry whose replies are on screen
    std::string keyword;  // typed into the keyword box
    const char* section;  // where the replies land (nullptr: the profile functions decide)
    std::string value;
    bool newRow;
  } cases[] = {
      {"new, on two lines", 2, "新词\r\n第二行", "新词\\n第二行", "Hi", true},
      {"existing, other letter case", 1, "HELLO", "Hello", "一百元|:|可以优惠|:|包邮", false},
      {"existing with extra keys", 0, "价格", "价格", "您好|:|稍等", false},
      {"one empty reply", 3, "空回复", "空回复", "", true},
      // Accepted; the profile functions trim a section name of blanks to nothing.
      {"keyword of blanks", 2, "  ", nullptr, "", false},
  };
  Texts keywords = kSampleKeywords;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Select(c.row));
    ASSERT_NO_FATAL_FAILURE(SetKeyword(c.keyword));
    ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
    EXPECT_TRUE(NoMessageBox());
    EXPECT_EQ(KeywordBox(), "") << "the editor is emptied";
    EXPECT_EQ(drv::ListCount(Item(app::kReplyList)), 0);
    EXPECT_EQ(drv::ListSelection(Item(app::kKeywordList)), -1);
    if (!c.section) continue;
    if (c.newRow) keywords.push_back(c.section);
    EXPECT_EQ(Keywords(), keywords);
    EXPECT_EQ(ReplyValue(c.section), c.value);
  }
  EXPECT_TRUE(HasKey("价格", "方式")) << "a save writes only the replies";
  EXPECT_TRUE(HasKey("价格", "优先级"));

  // The two-line keyword comes back on two lines with its replies.
  ASSERT_NO_FATAL_FAILURE(Select(5));
  EXPECT_EQ(KeywordBox(), "新词\r\n第二行");
  EXPECT_EQ(SendTo(Item(app::kKeywordBox), EM_GETLINECOUNT), 2);
  EXPECT_EQ(Replies(), Texts{"Hi"});
}

TEST_F(EntryEditing, SaveRefusesAnEmptyKeywordOrNoReplies) {
  struct Case {
    const char* what;
    std::string keyword;
    bool clearReplies;
    const char* message;
  } cases[] = {
      {"empty keyword", "", false, "关键词不能为空！"},
      {"no replies", "Hello", true, "回复语不能为空！"},
      {"both", "", true, "关键词不能为空！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Select(2));
    ASSERT_NO_FATAL_FAILURE(SetKeyword(c.keyword));
    if (c.clearReplies) {
      ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kClearRepliesButton));
    }
    const Texts replies = Replies();
    drv::MessageBoxInfo box = BoxAfterClick(app::kSaveEntryButton);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.owner, main_);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(main_));
    EXPECT_EQ(KeywordBox(), c.keyword);
    EXPECT_EQ(Replies(), replies);
    EXPECT_EQ(Keywords(), kSampleKeywords);
    EXPECT_EQ(File(), Sample());
  }
}

TEST_F(EntryEditing, DeleteEntryAsksAndKeepsTheEditorForASaveToRecreateIt) {
  drv::MessageBoxInfo refusal = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(refusal) << "no row selected";
  EXPECT_EQ(refusal.title, "Error");
  EXPECT_EQ(refusal.text, "请先选择一个项目！");
  EXPECT_EQ(refusal.owner, main_);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  EXPECT_TRUE(NoMessageBox());

  ASSERT_NO_FATAL_FAILURE(Select(1));
  for (int refuse : {IDCANCEL, 0}) {  // 0: Esc
    SCOPED_TRACE(refuse ? "Cancel" : "Esc");
    drv::MessageBoxInfo question = BoxAfterClick(app::kDeleteEntryButton);
    ASSERT_TRUE(question);
    EXPECT_EQ(question.title, "询问");
    EXPECT_EQ(question.text, "您确定要删除此词条吗？");
    EXPECT_EQ(question.owner, main_);
    EXPECT_EQ(question.buttons, (std::vector<int>{IDOK, IDCANCEL}));
    if (refuse) {
      ASSERT_TRUE(drv::Answer(question.box, refuse));
    } else {
      ASSERT_TRUE(drv::PressEsc(question.box));
      ASSERT_TRUE(drv::WaitClosed(question.box));
    }
    EXPECT_TRUE(NoMessageBox());
    EXPECT_EQ(Keywords(), kSampleKeywords);
    EXPECT_EQ(File(), Sample());
  }

  drv::MessageBoxInfo question = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(question);
  ASSERT_TRUE(drv::Answer(question.box, IDOK));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_THAT(Keywords(), ElementsAre("你好\\n在吗", "Hello", "空条目", "长列表"));
  EXPECT_EQ(ReplyValue("价格"), "<none>");
  EXPECT_FALSE(HasKey("价格", "方式")) << "the whole section goes";
  EXPECT_EQ(KeywordBox(), "价格") << "the deleted entry stays on screen";
  EXPECT_THAT(Replies(), ElementsAre("一百元", "可以优惠", "包邮"));

  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_THAT(Keywords(), ElementsAre("你好\\n在吗", "Hello", "空条目", "长列表", "价格"));
  EXPECT_EQ(ReplyValue("价格"), "一百元|:|可以优惠|:|包邮");
  EXPECT_FALSE(HasKey("价格", "方式"));
}

// With the backups kept already there, the delete's own backup still takes the place of the
// oldest once the list shows the change: twenty remain, the newest the file before the delete.
TEST_F(EntryEditing, DeleteEntryKeepsTheNewestBackupsOnly) {
  for (int i = 0; i < 20; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\backup\\Thesaurus-20200101-0000%02d-000.db", i);
    ASSERT_TRUE(install_.Write(name, "[旧]\r\n回答=" + std::to_string(i) + "\r\n"));
  }
  ASSERT_NO_FATAL_FAILURE(Select(2));
  drv::MessageBoxInfo question = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(question);
  ASSERT_TRUE(drv::Answer(question.box, IDOK));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(ReplyValue("Hello"), "<none>");
  WIN32_FIND_DATAA found;
  std::vector<std::string> names;
  HANDLE search = FindFirstFileA(install_.Path("data\\backup\\Thesaurus-*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "Thesaurus-20200101-000001-000.db") << "the oldest went";
  EXPECT_EQ(File(("data\\backup\\" + names.back()).c_str()), Sample()) << "the delete's backup";
}

// No backup can be made (a file stands where the backup folder goes): the list, which may show
// the entry gone while the backup is tried, shows it again, selected, and the user is told.
TEST_F(EntryEditing, ADeleteThatCannotBeBackedUpShowsTheEntryAgainAndSaysSo) {
  ASSERT_TRUE(install_.Write("data\\backup", "not a folder"));
  ASSERT_NO_FATAL_FAILURE(Select(2));
  drv::MessageBoxInfo box = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.text, "无法备份词库，词条未删除。");
  EXPECT_EQ(box.owner, main_);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(Keywords(), kSampleKeywords);
  EXPECT_EQ(SendTo(Item(app::kKeywordList), LB_GETCURSEL), 2);
  EXPECT_EQ(KeywordBox(), "Hello");
  EXPECT_EQ(Replies(), Texts{"Hi"});
  EXPECT_EQ(File(), Sample());
  EXPECT_EQ(File("data\\backup"), "not a folder");
  EXPECT_FALSE(install_.Exists(std::string(kThesaurus) + ".saving")) << "nothing written without a backup";
}

// A thesaurus that cannot be written: the user is told, what is on screen stays, the file too.
TEST_F(EntryEditing, ReadOnlyThesaurusReportsTheFailureAndKeepsEverything) {
  ASSERT_TRUE(SetFileAttributesA(install_.Path(kThesaurus).c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* what;
    int button;
    bool confirm;
    const char* message;
  } cases[] = {
      {"save", app::kSaveEntryButton, false, "无法保存词条，请检查词库文件是否存在且可写。"},
      {"delete", app::kDeleteEntryButton, true, "无法删除词条，请检查词库文件是否存在且可写。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Select(2));
    ASSERT_NO_FATAL_FAILURE(SetKeyword("新词"));
    drv::MessageBoxInfo box = BoxAfterClick(c.button);
    if (c.confirm) {
      ASSERT_TRUE(box);
      ASSERT_EQ(box.title, "询问");
      ASSERT_TRUE(drv::Answer(box.box, IDOK));
      box = app_.WaitMessageBox();
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.owner, main_);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    EXPECT_TRUE(NoMessageBox());
    EXPECT_EQ(KeywordBox(), "新词");
    EXPECT_EQ(Replies(), Texts{"Hi"});
    EXPECT_EQ(Keywords(), kSampleKeywords);
    // The window may show a save done while the disk writes it: a failure puts the selection back.
    EXPECT_EQ(SendTo(Item(app::kKeywordList), LB_GETCURSEL), 2);
    EXPECT_EQ(File(), Sample());
  }
}

}  // namespace
}  // namespace e2e
