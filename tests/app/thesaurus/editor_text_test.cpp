// The raw editor's text mapping: code page 936 bytes to UTF-8 and back, without losing a byte.
#include <windows.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/thesaurus/editor_text.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], size, nullptr, nullptr);
  return out;
}

// The raw-byte character that stands for the byte.
std::string Raw(unsigned char byte) { return Utf8(std::wstring(1, static_cast<wchar_t>(app::kRawByteBase + byte))); }

// The system's conversion of the character's bytes when they go there and back unchanged.
bool SystemCharacter(const std::string& bytes, std::wstring* wide) {
  wchar_t unit[2] = {};
  if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), unit, 2) != 1)
    return false;
  char back[4] = {};
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(936, 0, unit, 1, back, sizeof back, nullptr, &usedDefault);
  if (usedDefault || std::string(back, size) != bytes) return false;
  *wide = std::wstring(1, unit[0]);
  return true;
}

// Every pair of code page 936, beside the system's own conversion: a character the system
// maps both ways is its UTF-8, any other pair its two raw bytes; and all of it comes back.
TEST(EditorText, EveryPairAsTheSystemReadsItAndBack) {
  std::string all, expected;
  int characters = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      std::wstring wide;
      const bool mapped = SystemCharacter(pair, &wide) && !(wide[0] >= 0xF780 && wide[0] <= 0xF7FF);
      characters += mapped;
      expected += mapped ? Utf8(wide) : Raw(pair[0]) + Raw(pair[1]);
      all += pair;
    }
  }
  EXPECT_GT(characters, 21000) << "GBK defines nearly all of its 23,940 pairs";
  const std::string text = app::EditorTextFrom936(all);
  EXPECT_EQ(text, expected);
  const app::EditorBytes back = app::BytesFromEditorText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.bytes, all);
}

// Bytes no character owns, each where it breaks the text differently: each shows as its raw
// byte, the text around it reads as it is, and every byte comes back.
TEST(EditorText, MalformedBytesShowAsRawBytesAndComeBackAsTheyWere) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a lead byte at the end", "[你好]\x81", u8"[你好]" + Raw(0x81)},
      {"a lead byte before a line end", "回答=\xC4\r\n[价格]", u8"回答=" + Raw(0xC4) + u8"\r\n[价格]"},
      {"a lead byte before a space", "\xB0 [a]", Raw(0xB0) + " [a]"},
      {"a lead byte before 0xFF", "\xB0\xFF", Raw(0xB0) + Raw(0xFF)},
      {"a lead byte before a zero byte", std::string("\xB0\0x", 3), Raw(0xB0) + std::string("\0x", 2)},
      {"lead bytes before a DEL and at the end", "\xC3\x7F\xA9", Raw(0xC3) + "\x7F" + Raw(0xA9)},
      {"the euro sign", "\x80", "\xE2\x82\xAC"},
      {"zero bytes", std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(app::EditorTextFrom936(c.bytes), c.text);
    const app::EditorBytes back = app::BytesFromEditorText(app::EditorTextFrom936(c.bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.bytes, c.bytes);
  }
}

// Any bytes at all, as a damaged file may hold them, come back byte for byte.
TEST(EditorText, RandomBytesComeBackByteForByte) {
  std::mt19937 random(17);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
    const app::EditorBytes back = app::BytesFromEditorText(app::EditorTextFrom936(bytes));
    ASSERT_TRUE(back);
    ASSERT_EQ(back.bytes, bytes) << "round " << round;
  }
}

// What the user typed: a character code page 936 lacks is found (its offset and its bytes) and
// nothing is made of the text; bytes that are no UTF-8 stay as they are.
TEST(EditorText, TypedTextTheCodePageCannotHoldIsFound) {
  const std::string typed = u8"新的 ありがとう Привет";
  EXPECT_EQ(app::BytesFromEditorText(typed).bytes, "新的 ありがとう Привет");
  const std::string annyeong = u8"안녕", an = u8"안";
  const std::string korean = u8"[新的]\r\n回答=" + annyeong;
  const app::EditorBytes hangul = app::BytesFromEditorText(korean);
  EXPECT_FALSE(hangul);
  const std::string before = u8"[新的]\r\n回答=";
  EXPECT_EQ(hangul.unsavableAt, before.size());
  EXPECT_EQ(hangul.unsavable, an);
  EXPECT_EQ(hangul.bytes, "");
  const std::string smile = u8"好\xF0\x9F\x98\x80";
  const app::EditorBytes emoji = app::BytesFromEditorText(smile);
  EXPECT_FALSE(emoji);
  EXPECT_EQ(emoji.unsavableAt, 3u);
  EXPECT_EQ(emoji.unsavable, "\xF0\x9F\x98\x80");
  EXPECT_EQ(app::BytesFromEditorText("a\x81\xC3").bytes, "a\x81\xC3");
}

}  // namespace
