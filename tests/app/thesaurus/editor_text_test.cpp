// The raw editor's text mapping: code page 936 bytes to UTF-8 and back, without losing a byte.
#include <windows.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/thesaurus/editor_text.h"
#include "app/thesaurus/piecewise_text.h"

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

// The pieces between the cuts, each converted on its own, joined.
std::string ConvertedByPieces(const std::string& bytes, const std::vector<size_t>& cuts) {
  std::string text;
  size_t begin = 0;
  for (size_t end : cuts) {
    text += app::EditorTextFrom936(std::string_view(bytes).substr(begin, end - begin));
    begin = end;
  }
  return text;
}

// Cut where the pieces may be: at least a piece long, each but the last ending in a line feed,
// none empty, together the whole.
void ExpectCutsAtLineEnds(const std::string& bytes, const std::vector<size_t>& cuts, size_t piece) {
  ASSERT_EQ(cuts.empty(), bytes.empty());
  size_t begin = 0;
  for (size_t i = 0; i < cuts.size(); ++i) {
    ASSERT_GT(cuts[i], begin) << "no empty piece";
    if (i + 1 < cuts.size()) {
      EXPECT_EQ(bytes[cuts[i] - 1], '\n') << "cut " << i;
      EXPECT_GE(cuts[i] - begin, piece) << "cut " << i;
    }
    begin = cuts[i];
  }
  if (!cuts.empty()) {
    EXPECT_EQ(cuts.back(), bytes.size());
  }
}

// Converted in pieces cut at line ends, the text is the whole's, whatever stands beside a cut
// and whatever the pieces' length.
TEST(EditorText, PiecesCutAtLineEndsConvertToTheWholesText) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no line end", "[你好]回答=在吗\xC4"},
      {"nothing", ""},
      {"only line feeds", "\n\n\n"},
      {"lone CRs", "a\rb\r\n\xB0\rc\r"},
      {"lead bytes before line feeds", "\xC4\n\xC4\r\n\xB0\n\xFE\n"},
      {"a line feed first and last", "\n[a]\r\n回答=好\r\n"},
      {"pairs and bytes of the trail range after line feeds", "[a]\n\xC4\xE3\n\x41\x80\n\x7F\xFF\n@\xA1\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = app::EditorTextFrom936(c.bytes);
    for (size_t piece = 0; piece <= c.bytes.size() + 1; ++piece) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      const std::vector<size_t> cuts = app::LineAlignedCuts(c.bytes, piece);
      ASSERT_NO_FATAL_FAILURE(ExpectCutsAtLineEnds(c.bytes, cuts, piece));
      EXPECT_EQ(ConvertedByPieces(c.bytes, cuts), whole);
    }
  }
  EXPECT_EQ(app::LineAlignedCuts("[a]\r\n[b]", 100).size(), 1u) << "shorter than a piece: one";

  std::mt19937 random(23);
  for (int round = 0; round < 1000; ++round) {
    std::string bytes(random() % 80, '\0');
    for (char& b : bytes) {
      const unsigned kind = random() % 8;
      b = static_cast<char>(kind == 0 ? '\n' : kind == 1 ? '\r' : kind < 4 ? random() % 0x80 : 0x80 + random() % 0x80);
    }
    const size_t piece = 1 + random() % 16;
    const std::vector<size_t> cuts = app::LineAlignedCuts(bytes, piece);
    ASSERT_NO_FATAL_FAILURE(ExpectCutsAtLineEnds(bytes, cuts, piece)) << "round " << round;
    ASSERT_EQ(ConvertedByPieces(bytes, cuts), app::EditorTextFrom936(bytes)) << "round " << round;
  }
}

// The room made for a thesaurus's text is its length: ASCII and Chinese, each character three
// UTF-8 bytes.
TEST(EditorText, SizeEstimateOfAThesaurusIsItsTextsLength) {
  const std::string bytes = "[你好\\n在吗]\r\n回答=您好，请问有什么可以帮您？|:|稍等片刻\r\n优先级=1\r\n";
  EXPECT_EQ(app::EditorTextSizeEstimate(bytes), app::EditorTextFrom936(bytes).size());
}

// A text of many pieces, converted by helper threads (or none) and handed on in order, is the
// whole's text: what no helper has taken yet is converted where it is wanted.
TEST(PiecewiseText, PiecesHandedOnInOrderAreTheWholesText) {
  std::mt19937 random(29);
  std::string bytes(300000, '\0');
  for (char& b : bytes) {
    const unsigned kind = random() % 16;
    b = static_cast<char>(kind == 0 ? '\n' : kind < 6 ? 0x20 + random() % 0x5F : 0x80 + random() % 0x80);
  }
  const std::string whole = app::EditorTextFrom936(bytes);
  for (int helpers : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(helpers) + " helpers");
    app::PiecewiseText text(bytes, 1024);
    ASSERT_GT(text.Pieces(), 100u);
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i) threads.emplace_back([&] { text.Convert(); });
    std::string joined, piece;
    size_t pieces = 0;
    while (text.Next(&piece)) {
      joined += piece;
      ++pieces;
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(pieces, text.Pieces());
    EXPECT_TRUE(joined == whole) << "the pieces in order are the whole's text";
    EXPECT_FALSE(text.Next(&piece)) << "after the last";
  }
}

// Once stopped, a helper takes no more pieces and the pieces not yet taken are not handed on:
// nothing waits for a piece no one will convert.
TEST(PiecewiseText, StopEndsTheHelpersAndTheHandingOn) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "[条目" + std::to_string(i) + "]\r\n回答=回复\r\n";
  app::PiecewiseText text(bytes, 256);
  ASSERT_GT(text.Pieces(), 2u);
  std::string piece;
  ASSERT_TRUE(text.Next(&piece));
  EXPECT_EQ(piece, app::EditorTextFrom936(bytes.substr(0, app::LineAlignedCuts(bytes, 256)[0])));
  text.Stop();
  std::thread helper([&] { text.Convert(); });
  helper.join();
  EXPECT_FALSE(text.Next(&piece)) << "the helper took none, and none is handed on";
}

}  // namespace
