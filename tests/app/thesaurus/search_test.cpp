// Finding entries by any part of their keyword or replies: characters compared as characters,
// letters without case, checked against the system's own decoding of code page 936.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/thesaurus/keyword_view.h"
#include "app/thesaurus/search.h"
#include "toolkit/base/text.h"

namespace {

struct Row {
  std::string keyword;
  std::vector<std::string> replies;
};

app::SearchIndex IndexOf(const std::vector<Row>& rows) {
  app::SearchIndex index;
  for (const Row& r : rows) index.AddRow(r.keyword, r.replies);
  return index;
}

TEST(Search, FindsKeywordsAndRepliesCharacterByCharacter) {
  const std::vector<Row> rows = {
      {"价格", {"本店包邮", "七天无理由退换"}},  // 0
      {"Hello", {"Nice to meet you"}},           // 1
      {"丄", {"丅丆"}},                           // 2: trail bytes 0x41, 0x42, 0x43 ("A", "B", "C")
      {"中文", {"好价"}},                         // 3: "形" and "眉" straddle the characters
      {"ＱＱ群", {"ａｂｃ, 123"}},                // 4: full-width letters
      {"a b", {"x|:|y"}},                         // 5
      {"售后", {"请联系 A 客服"}},                 // 6
  };
  const app::SearchIndex index = IndexOf(rows);
  struct Case {
    const char* text;
    std::vector<size_t> found;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6}},
      {"价", {0, 3}},               // a keyword, and a reply only
      {"退换", {0}},                // a reply only
      {"hello", {1}},               // ASCII without case
      {"NICE", {1}},
      {"a", {5, 6}},                // never the trail byte "A" of 丄
      {"B", {5}},                   // nor of 丅
      {"形", {}},                   // nor a character made of two others' halves
      {"眉", {}},
      {"文", {3}},
      {"ｑｑ", {4}},                 // full-width without case
      {"ＡＢＣ", {4}},
      {"qq", {}},                   // full-width and ASCII letters stay apart
      {"a b", {5}},                 // blanks as typed
      {"ab", {}},
      {" a ", {6}},
      {"|:|", {5}},                 // a reply's own text, not a separator
      {"价格本", {}},               // never from the keyword into a reply
      {"包邮七", {}},               // nor from one reply into the next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(index.Find(c.text), c.found);
    // Narrowing the result of a shorter text gives the same rows.
    std::string text = c.text;
    if (text.size() > 1) {
      const std::string shorter = text.substr(0, tk::CharLength936(text.data(), text.size(), 0));
      const std::vector<size_t> wider = index.Find(shorter);
      EXPECT_EQ(index.Find(text, &wider), c.found);
    }
  }
}

// The oracle: the texts decoded by the system, letters folded, searched as UTF-16.
std::wstring Folded(const std::string& bytes) {
  std::wstring w;
  tk::ToWide(bytes.data(), bytes.size(), tk::kCodePage936, false, &w);
  for (wchar_t& c : w) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    if (c >= 0xFF21 && c <= 0xFF3A) c = static_cast<wchar_t>(c + 32);
  }
  return w;
}

TEST(Search, AgreesWithTheSystemsDecodingOnRandomTexts) {
  // Characters chosen to collide: ASCII letters of both cases, double-byte characters with
  // ASCII-letter trail bytes, full-width letters, common Chinese characters.
  const std::vector<std::string> alphabet = {"a", "A", "b", "B", " ", "丄", "丅", "乀", "Ａ", "ａ", "Ｂ",
                                             "中", "文", "形", "好", "价", "眉", "1"};
  std::mt19937 random(21);
  auto text = [&](size_t most) {
    std::string t;
    size_t n = random() % (most + 1);
    for (size_t i = 0; i < n; ++i) t += alphabet[random() % alphabet.size()];
    return t;
  };
  std::vector<Row> rows(400);
  for (Row& r : rows) {
    r.keyword = text(6);
    for (size_t k = random() % 3; k > 0; --k) r.replies.push_back(text(12));
  }
  const app::SearchIndex index = IndexOf(rows);
  for (int q = 0; q < 300; ++q) {
    const std::string query = text(3);
    std::vector<size_t> expected;
    const std::wstring folded = Folded(query);
    for (size_t i = 0; i < rows.size(); ++i) {
      bool hit = Folded(rows[i].keyword).find(folded) != std::wstring::npos;
      for (const std::string& reply : rows[i].replies) hit = hit || Folded(reply).find(folded) != std::wstring::npos;
      if (hit) expected.push_back(i);
    }
    SCOPED_TRACE(query);
    ASSERT_EQ(index.Find(query), expected);
  }
}

TEST(Search, PersonalRowsComeBeforeTheTeamsAndTeamRowsAreMarked) {
  const app::SearchIndex personal = IndexOf({{"价格", {"a"}}, {"售后", {"b"}}});
  const app::SearchIndex team = IndexOf({{"价格", {"团队的回复"}}, {"发货", {"价格另议"}}});
  const std::vector<app::ShownRow> rows = app::ComposeRows(personal, team, "价格");
  const std::vector<app::ShownRow> expected = {{false, 0}, {true, 0}, {true, 1}};
  EXPECT_EQ(rows, expected);
  const std::vector<app::ShownRow> narrowed = app::ComposeRows(personal, team, "价格另", &rows);
  EXPECT_EQ(narrowed, (std::vector<app::ShownRow>{{true, 1}}));
  EXPECT_EQ(app::AllRows(2, 2), app::ComposeRows(personal, team, "")) << "an empty search shows every row";
}

}  // namespace
