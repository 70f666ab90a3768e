// Type-ahead in the keyword list: what typing selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/thesaurus/type_ahead.h"

namespace {

const std::vector<std::string> kRows = {"apple", "Banana", "blue", "你好", "你们", "Bar", "价格", "ab", "b"};

TEST(TypeAhead, TypedPrefixesSelectRows) {
  struct Typed {
    std::string character;
    DWORD at;  // ms
    int selected;
  };
  struct Case {
    const char* what;
    int start;  // selection before typing
    std::vector<Typed> typed;
  } cases[] = {
      {"one letter moves to the next row beginning with it", -1, {{"b", 0, 1}}},
      {"letters match without regard to case", -1, {{"B", 0, 1}, {"L", 100, 2}}},
      {"a longer prefix stays on the row while it still matches", 1, {{"b", 0, 2}, {"a", 200, 5}, {"r", 400, 5}}},
      {"the same letter again steps through its rows", -1, {{"b", 0, 1}, {"b", 300, 2}, {"b", 600, 5}, {"b", 900, 8}, {"b", 1200, 1}}},
      {"after a second without typing the prefix starts afresh", -1, {{"b", 0, 1}, {"a", 1500, 7}}},
      {"within a second it does not", -1, {{"a", 0, 0}, {"b", 900, 7}}},
      {"Chinese characters through the IME", -1, {{"你", 0, 3}, {"们", 100, 4}}},
      {"one Chinese character steps on", 3, {{"你", 0, 4}}},
      {"nothing begins so", 0, {{"z", 0, -1}}},
      {"the search wraps around", 6, {{"a", 0, 7}, {"p", 300, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::TypeAhead state;
    int current = c.start;
    for (const Typed& t : c.typed) {
      int row = app::TypeAheadRow(state, t.character, 50000 + t.at, current, kRows);
      EXPECT_EQ(row, t.selected) << "after " << state.prefix;
      if (row >= 0) current = row;
    }
  }
  app::TypeAhead state;
  EXPECT_EQ(app::TypeAheadRow(state, "a", 0, -1, std::vector<std::string>{}), -1) << "empty list";
}

TEST(TypeAhead, DoubleByteCharactersArriveInTwoMessages) {
  app::TypeAhead state;
  const std::string ni = "你";
  EXPECT_EQ(app::CharacterOfByte(state, static_cast<unsigned char>(ni[0])), "");
  EXPECT_EQ(app::CharacterOfByte(state, static_cast<unsigned char>(ni[1])), ni);
  EXPECT_EQ(app::CharacterOfByte(state, 'a'), "a");
}

}  // namespace
