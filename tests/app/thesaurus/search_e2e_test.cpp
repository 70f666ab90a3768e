// The search box over a thesaurus of 100,000 entries, end to end: what it finds, and saving,
// deleting, type-ahead and clearing on the list it narrowed.
#include <gmock/gmock.h>

#include "app/program/main_window_ids.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

constexpr int kGenerated = 100000;

struct Entry {
  std::string keyword, value;
};

std::string Section(const Entry& e) { return "[" + e.keyword + "]\r\n回答=" + e.value + "\r\n"; }

// The entries the cases look for, among generated ones ("词条<n>" with replies "回复<n>").
const std::vector<Entry>& Specials() {
  static const std::vector<Entry> entries = {
      {"丄丅", "丆"},               // trail bytes "A", "B", "C"
      {"ＱＱ群", "群号ＡＢＣ"},       // full-width letters
      {"售后", "请联系 A 客服"},
      {"价格", "一百元|:|可以优惠"},
      {"Bprice价", "英文价格"},
      {"发货", "当天发，独特回复"},  // a match in a reply only
      {"apple", "苹果"},
  };
  return entries;
}

std::string Thesaurus(const std::vector<Entry>& specials) {
  std::string text;
  for (int i = 0; i < kGenerated; ++i) {
    const std::string n = std::to_string(i);
    text += "[词条" + n + "]\r\n回答=回复" + n + "|:|第二条" + n + "\r\n";
    if (i == kGenerated / 2)
      for (const Entry& e : specials) text += Section(e);
  }
  return text;
}

class Search : public MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(Thesaurus(Specials()))); }
  void Find(const std::string& text) {
    ASSERT_TRUE(drv::SetText(Item(app::kSearchBox), text));
    ASSERT_TRUE(drv::Settle(main_));
  }
  int Count() const { return drv::ListCount(Item(app::kKeywordList)); }
};

TEST_F(Search, FindsKeywordsAndRepliesAsCharacters) {
  const int all = kGenerated + static_cast<int>(Specials().size());
  EXPECT_EQ(Count(), all);
  struct Case {
    std::string text;
    Texts found;
  } cases[] = {
      {"独特", {"发货"}},                           // a reply only
      {"价", {"价格", "Bprice价"}},
      {"A", {"售后", "apple"}},                    // never the trail byte "A" of 丄
      {"b", {"Bprice价"}},
      {"ｑｑ", {"ＱＱ群"}},                          // full-width without case
      {"ａｂｃ", {"ＱＱ群"}},
      {"词条99999", {"词条99999"}},
      {"第二条99998", {"词条99998"}},
      {" a ", {"售后"}},                            // blanks as typed
      {"没有这个", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NO_FATAL_FAILURE(Find(c.text));
    EXPECT_EQ(Keywords(), c.found);
  }
  ASSERT_NO_FATAL_FAILURE(Find("词条1234"));
  EXPECT_EQ(Count(), 11);  // 1234 and 12340 to 12349
  ASSERT_NO_FATAL_FAILURE(Find(""));
  EXPECT_EQ(Count(), all);
  EXPECT_EQ(drv::Text(Item(app::kSearchBox)), "");
}

TEST_F(Search, SavingDeletingAndTypeAheadWorkOnTheNarrowedList) {
  ASSERT_NO_FATAL_FAILURE(Find("价"));
  ASSERT_EQ(Keywords(), (Texts{"价格", "Bprice价"}));
  // Type-ahead among the rows shown.
  ASSERT_TRUE(drv::TypeKeys(Item(app::kKeywordList), "b"));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(drv::ListSelection(Item(app::kKeywordList)), 1);
  EXPECT_EQ(KeywordBox(), "Bprice价");

  // Save: a reply added to the entry of the narrowed list's first row.
  ASSERT_NO_FATAL_FAILURE(Select(0));
  EXPECT_EQ(KeywordBox(), "价格");
  EXPECT_EQ(Replies(), (Texts{"一百元", "可以优惠"}));
  drv::InputBoxInfo box = InputAfterClick(app::kAddReplyButton);
  ASSERT_TRUE(box);
  ASSERT_TRUE(drv::TypeInto(box.box, "包邮"));
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  std::vector<Entry> expected = Specials();
  expected[3].value = "一百元|:|可以优惠|:|包邮";
  EXPECT_EQ(File(), Thesaurus(expected));
  EXPECT_EQ(Keywords(), (Texts{"价格", "Bprice价"})) << "the search still narrows the list";

  // Delete the second row of the narrowed list.
  ASSERT_NO_FATAL_FAILURE(Select(1));
  drv::MessageBoxInfo ask = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(ask);
  ASSERT_TRUE(drv::Answer(ask.box, IDOK));
  ASSERT_TRUE(drv::Settle(main_));
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(File(), Thesaurus(expected));
  EXPECT_EQ(Keywords(), Texts{"价格"});

  // Esc in the search box gives the whole list back, with the selected entry still selected.
  ASSERT_NO_FATAL_FAILURE(Select(0));
  ASSERT_TRUE(drv::PressKey(Item(app::kSearchBox), VK_ESCAPE));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(drv::Text(Item(app::kSearchBox)), "");
  ASSERT_EQ(Count(), kGenerated + static_cast<int>(expected.size()));
  const int selected = drv::ListSelection(Item(app::kKeywordList));
  EXPECT_EQ(selected, kGenerated / 2 + 1 + 3);
  EXPECT_EQ(drv::ListItem(Item(app::kKeywordList), selected), "价格");
  EXPECT_EQ(KeywordBox(), "价格");
}

}  // namespace
}  // namespace e2e
