#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/download/record_buffer.h"

namespace {

using upd::RecordBuffer;

std::string BlockBytes(const RecordBuffer& b, size_t n) {
  return std::string(reinterpret_cast<const char*>(b.Address()), n);
}

TEST(RecordBuffer, NamesAreMatchedByTheirCrcAlone) {
  EXPECT_EQ(upd::NameCrc("123456789"), 0xCBF43926u);  // zlib's crc32 check value
  EXPECT_EQ(upd::NameCrc(""), 0u);
  // Two different names with one CRC are one name to the buffer.
  ASSERT_EQ(upd::NameCrc("plumless"), upd::NameCrc("buckeroo"));
  RecordBuffer b;
  ASSERT_NE(b.Create(), 0u);
  EXPECT_TRUE(b.AddField("plumless", 4, "abcd"));
  EXPECT_FALSE(b.AddField("buckeroo", 4, "wxyz"));
  EXPECT_EQ(b.GetField("buckeroo"), "abcd");
  EXPECT_EQ(b.Size(), 4u);
}

struct FieldDef {
  const char* name;
  DWORD size;
  std::string initial;
};

struct LayoutCase {
  const char* what;
  DWORD alignment;
  BYTE padByte;
  std::vector<FieldDef> fields;
  std::string image;  // the block's first bytes afterwards
};

TEST(RecordBuffer, LayoutPaddingAndInitialValues) {
  const LayoutCase cases[] = {
      {"packed with the defaults", 1, 0xCC, {{"a", 1, "x"}, {"b", 2, ""}, {"c", 3, "yz"}}, std::string("x\0\0yz\0", 6)},
      {"size 1 at alignment 4 takes three pad bytes", 4, 0xCC, {{"a", 1, "\1"}, {"b", 4, "abcd"}, {"c", 1, ""}},
       std::string("\1\xCC\xCC\xCC" "abcd" "\0\xCC\xCC\xCC", 12)},
      {"padding follows the field's size, not its offset", 4, 0xCC, {{"a", 2, "ab"}, {"b", 2, "cd"}, {"c", 8, ""}},
       std::string("ab\xCC\xCC" "cd\xCC\xCC" "\0\0\0\0\0\0\0\0", 16)},
      {"other alignment and pad byte", 3, 0x7E, {{"a", 4, "wxyz"}, {"b", 3, "q"}}, std::string("wxyz~~q\0\0", 9)},
      {"long initial values are cut", 1, 0xCC, {{"a", 2, "abcdef"}, {"b", 1, "z"}, {"c", 2, "!"}},
       std::string("abz!\0", 5)},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuffer b;
    ASSERT_NE(b.Create(c.alignment, c.padByte, 64), 0u);
    for (const FieldDef& f : c.fields) EXPECT_TRUE(b.AddField(f.name, f.size, f.initial));
    EXPECT_EQ(b.Size(), c.image.size());
    EXPECT_EQ(BlockBytes(b, c.image.size()), c.image);
    EXPECT_EQ(BlockBytes(b, 64).substr(c.image.size()), std::string(64 - c.image.size(), '\0'));
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(b.FindField(c.fields[i].name), i + 1);
  }
}

TEST(RecordBuffer, DuplicateAndUnknownNames) {
  RecordBuffer b;
  ASSERT_NE(b.Create(4), 0u);
  ASSERT_TRUE(b.AddField("stat", 4, "\2"));
  EXPECT_FALSE(b.AddField("stat", 8, "zzzzzzzz"));
  EXPECT_EQ(b.Size(), 4u);
  EXPECT_EQ(b.GetField("stat"), std::string("\2\0\0\0", 4));
  EXPECT_TRUE(b.AddField("next", 1, ""));
  EXPECT_EQ(b.FindField("next"), 2u);

  EXPECT_EQ(b.FindField("missing"), 0u);
  EXPECT_EQ(b.GetField("missing"), "");
  EXPECT_FALSE(b.SetField("missing", "x"));
  EXPECT_EQ(b.Size(), 8u);
}

TEST(RecordBuffer, SetFieldWritesAtMostTheFieldFromItsStart) {
  struct Case {
    std::string value, expected;
  } cases[] = {
      {"XY", "XYcd"},        // a shorter value keeps the rest
      {"123456", "1234"},    // a longer one is cut
      {"", "abcd"},          // an empty one changes nothing
      {std::string("\0\0\0\0", 4), std::string("\0\0\0\0", 4)},
  };
  for (const Case& c : cases) {
    RecordBuffer b;
    ASSERT_NE(b.Create(), 0u);
    ASSERT_TRUE(b.AddField("f", 4, "abcd"));
    ASSERT_TRUE(b.AddField("g", 2, "gh"));
    EXPECT_TRUE(b.SetField("f", c.value));
    EXPECT_EQ(b.GetField("f"), c.expected);
    EXPECT_EQ(b.GetField("g"), "gh") << "the next field is never touched";
  }
}

TEST(RecordBuffer, ReleaseAndCreateAgainStartAnEmptyLayout) {
  RecordBuffer never;
  never.Release();  // harmless on a buffer that was never created
  EXPECT_EQ(never.Address(), 0u);
  EXPECT_EQ(never.Size(), 0u);
  EXPECT_FALSE(never.AddField("a", 1, "x")) << "no block to lay out in";
  EXPECT_EQ(never.GetField("a"), "");

  RecordBuffer b;
  ASSERT_NE(b.Create(), 0u);
  ASSERT_TRUE(b.AddField("a", 10, "first"));
  b.Release();
  EXPECT_EQ(b.Address(), 0u);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.FindField("a"), 0u);
  EXPECT_FALSE(b.SetField("a", "x"));

  DWORD block = b.Create(1, 0xCC, 32);
  ASSERT_NE(block, 0u);
  ASSERT_TRUE(b.AddField("b", 2, "bb"));
  EXPECT_EQ(BlockBytes(b, 2), "bb") << "the new layout starts at offset 0";
  EXPECT_EQ(b.FindField("a"), 0u);
  // Create without Release releases first.
  ASSERT_NE(b.Create(), 0u);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.FindField("b"), 0u);
  EXPECT_EQ(BlockBytes(b, 2), std::string(2, '\0'));
}

TEST(RecordBuffer, FieldsThatWouldNotFitAreRefused) {
  struct Case {
    const char* what;
    DWORD alignment, capacity;
    std::vector<DWORD> sizes;
    std::vector<bool> added;
    DWORD used;
  } cases[] = {
      {"exact fit after a refusal", 1, 8, {6, 3, 2, 1}, {true, false, true, false}, 8},
      {"padding counts", 4, 8, {5, 1}, {true, false}, 8},
      {"default capacity", 1, 1024, {1024, 1}, {true, false}, 1024},
      {"huge size", 1, 16, {0xFFFFFFF0u, 4}, {false, true}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuffer b;
    ASSERT_NE(b.Create(c.alignment, 0xCC, c.capacity), 0u);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(b.AddField("f" + std::to_string(i), c.sizes[i], std::string(c.sizes[i] % 64, 'x')), c.added[i]) << i;
    }
    EXPECT_EQ(b.Size(), c.used);
  }
  RecordBuffer defaults;
  ASSERT_NE(defaults.Create(), 0u);
  EXPECT_TRUE(defaults.AddField("all", 1024, ""));
  EXPECT_EQ(defaults.GetField("all"), std::string(1024, '\0')) << "the block is zero-filled";
}

TEST(RecordBuffer, FailedCreateLeavesARecordWithoutFields) {
  RecordBuffer b;
  EXPECT_EQ(b.Create(1, 0xCC, 0xFFFFF000u), 0u);
  EXPECT_EQ(b.Address(), 0u);
  EXPECT_FALSE(b.AddField("a", 4, "abcd"));
  EXPECT_EQ(b.GetField("a"), "");
  EXPECT_FALSE(b.SetField("a", "x"));
}

}  // namespace
