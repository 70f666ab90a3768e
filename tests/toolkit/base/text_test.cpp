#include <gtest/gtest.h>

#include "toolkit/base/text.h"

namespace {

using tk::Stepping;

TEST(CharLength936, BothSteppingsByteByByte) {
  struct Case {
    const char* what;
    std::string text;
    size_t at;
    size_t validTrail, leadTakesNext;
  };
  const Case cases[] = {
      {"ASCII", "ab", 0, 1, 1},
      {"pair", "\xC4\xE3", 0, 2, 2},
      {"lowest trail byte", "\x81\x40", 0, 2, 2},
      {"0x7F is no trail byte", "\x81\x7F", 0, 1, 2},
      {"0xFF is no trail byte", "\xFE\xFF", 0, 1, 2},
      {"lead before a slash", "\x81/", 0, 1, 2},
      {"lead before a line end", "\xC4\r\n", 0, 1, 2},
      {"lead at the end", "a\xB0", 1, 1, 1},
      {"0x80 leads nothing", "\x80\x41", 0, 1, 1},
      {"0xFF leads nothing", "\xFF\x41", 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tk::CharLength936(c.text.data(), c.text.size(), c.at, Stepping::ValidTrail), c.validTrail) << c.what;
    EXPECT_EQ(tk::CharLength936(c.text.data(), c.text.size(), c.at, Stepping::LeadTakesNext), c.leadTakesNext)
        << c.what;
  }
}

TEST(FindCharacterwise, NoMatchStartsOnASecondByte) {
  EXPECT_EQ(tk::FindCharacterwise("ab\xB0" "a" "a", "a"), 0u);
  EXPECT_EQ(tk::FindCharacterwise("b\xB0" "a" "a", "a"), 3u);
  EXPECT_EQ(tk::FindCharacterwise("b\xB0" "a", "a"), std::string::npos);
  EXPECT_EQ(tk::FindCharacterwise("abc", "c", 1), 2u);
  EXPECT_EQ(tk::FindCharacterwise("abc", "", 3), 3u);
  EXPECT_EQ(tk::FindCharacterwise("abc", "", 4), std::string::npos);
  // A lead byte at the very end has no trail byte.
  EXPECT_EQ(tk::FindCharacterwise("ab\xB0", "\xB0"), 2u);
  // The steppings differ only where a lead byte meets a byte that is no trail byte.
  EXPECT_EQ(tk::FindCharacterwise("\x81/x/", "/", 0, Stepping::ValidTrail), 1u);
  EXPECT_EQ(tk::FindCharacterwise("\x81/x/", "/", 0, Stepping::LeadTakesNext), 3u);
}

TEST(Conversions936, RoundTripsAndNamesTheCodePage) {
  const std::string gbk = "\xC4\xE3\xBA\xC3 ok";  // "你好 ok"
  const std::wstring wide = L"\x4F60\x597D ok";
  EXPECT_EQ(tk::WideFrom936(gbk), wide);
  EXPECT_EQ(tk::To936(wide), gbk);
  EXPECT_EQ(tk::ToUtf8(wide), "\xE4\xBD\xA0\xE5\xA5\xBD ok");
  EXPECT_EQ(tk::WideFrom936(""), L"");
  EXPECT_EQ(tk::To936(L""), "");
  // A character code page 936 lacks becomes its default character.
  EXPECT_EQ(tk::To936(L"\x0E01"), "?");

  std::wstring out;
  EXPECT_TRUE(tk::ToWide("\xE4\xBD\xA0", 3, CP_UTF8, true, &out));
  EXPECT_EQ(out, L"\x4F60");
  EXPECT_FALSE(tk::ToWide("\xC4\xE3", 2, CP_UTF8, true, &out)) << "not UTF-8";
  EXPECT_TRUE(tk::ToWide("\xC4\xE3", 2, tk::kCodePage936, true, &out));
  EXPECT_EQ(out, L"\x4F60");
}

// Converted in one buffer, each text reads as its own conversion would: plain, double-byte,
// empty, a lone lead byte at the end, a byte the code page does not define.
TEST(Conversions936, ManyTextsInOneBufferReadAsEachAlone) {
  const std::vector<std::string> texts = {"hello", "\xC4\xE3\xBA\xC3", "", "a\xC4", "\xFF\x80x", "\xC4\xE3 ok"};
  const tk::WideTexts wide = tk::WideTextsFrom936(texts);
  ASSERT_EQ(wide.size(), texts.size());
  size_t units = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::wstring alone = tk::WideFrom936(texts[i]);
    EXPECT_EQ(std::wstring(wide[i]), alone) << i;
    units += alone.size() + 1;
  }
  EXPECT_EQ(wide.Units(), units);
  EXPECT_TRUE(tk::WideTextsFrom936(std::vector<std::string_view>{}).empty());
}

}  // namespace
