#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/thesaurus/foreign_encoding.h"
#include "app/thesaurus/store.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

using ::testing::ElementsAre;
using Texts = std::vector<std::string>;

namespace {

// A folder of the working directory for each test, named after it (Chinese on purpose).
class StoreFiles : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = L".\\词库_" + tk::WideFrom936(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::wstring& f : made_) SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // Path of a file in the folder, written with the bytes unless `bytes` is null.
  std::wstring File(const std::wstring& name, const char* bytes = nullptr, size_t size = std::string::npos) {
    std::wstring path = folder_ + L"\\" + name;
    made_.push_back(path);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (bytes) {
      EXPECT_TRUE(tk::WriteWholeFile(path, size == std::string::npos ? std::string(bytes) : std::string(bytes, size)));
    }
    return path;
  }
  std::wstring folder_;
  std::vector<std::wstring> made_;
};

// Replies as a short text for failure messages: each one's size and first bytes.
std::string Shown(const Texts& replies) {
  std::string out;
  for (const std::string& r : replies) out += "[" + std::to_string(r.size()) + ":" + r.substr(0, 24) + "]";
  return out;
}

}  // namespace

TEST(Splitting, PiecesBetweenSeparators) {
  struct Case {
    std::string text, separator;
    Texts pieces;
  } cases[] = {
      {"", "\r\n", {}},
      {"\r\n", "\r\n", {""}},
      {"a", "\r\n", {"a"}},
      {"a\r\n", "\r\n", {"a"}},
      {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},
      {"a\r\n\r\n", "\r\n", {"a", ""}},
      {"a|:||:|b", "|:|", {"a", "", "b"}},
      {"a|:|", "|:|", {"a"}},
      {"|:|a", "|:|", {"", "a"}},
      {"|:||:|", "|:|", {"", ""}},
      {"你|:|好", "|:|", {"你", "好"}},
      // 0xB1 0x7C is one character: its trail byte does not start a separator.
      {"\xB1|:|a", "|:|", {"\xB1|:|a"}},
      {"\xB1\xB1|:|a", "|:|", {"\xB1\xB1", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(Splitting, LinesEndAtCrLfOrLfAlone) {
  struct Case {
    std::string text;
    Texts lines;
  } cases[] = {
      {"", {}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\n\nc", {"a", "b", "", "c"}},
      {"a\rb\r\n", {"a\rb"}},
      {"\xC4\r\n\xE3", {"\xC4", "\xE3"}},  // a lead byte never swallows a line end
  };
  for (const Case& c : cases) EXPECT_EQ(app::SplitLines(c.text), c.lines) << c.text;
}

TEST(Splitting, RepliesOfAValue) {
  struct Case {
    std::string value;
    Texts replies;
  } cases[] = {
      {"", {""}},
      {"您好", {"您好"}},
      {"a|:||:|b", {"a", "", "b"}},
      {"a|:|", {"a"}},
      {"|:|a", {"", "a"}},
      {"|:|", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::SplitReplies(c.value), c.replies) << c.value;
  EXPECT_EQ(app::JoinReplies({"a", "", "b"}), "a|:||:|b");
  EXPECT_EQ(app::JoinReplies({""}), "");
  EXPECT_EQ(app::JoinReplies({"a|:|b", "c"}), "a|:|b|:|c");
}

TEST(Splitting, KeywordEscaping) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"你好\r\n在吗", "你好\\n在吗"},
      {"a\r\n\r\nb\r\n", "a\\n\\nb\\n"},
      {"a\nb\rc", "a\nb\rc"},                  // only the pair is a line break
      {"\xB1\\n", "\xB1\\n"},                 // 0xB1 0x5C is one character, not a backslash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::EscapeKeyword(c.typed), c.stored) << c.typed;
    EXPECT_EQ(app::UnescapeKeyword(c.stored), c.typed) << c.stored;
  }
  EXPECT_EQ(app::UnescapeKeyword("a\\N\\nb"), "a\\N\r\nb") << "case-sensitive";
}

TEST_F(StoreFiles, KeywordListOfFiles) {
  struct Case {
    std::string bytes;
    Texts keywords;
  } cases[] = {
      {"", {}},
      {"[a]\r\n回答=x\r\n[]\r\n;[c]\r\n [b]\r\n[c] \r\n\r\n[你好\\n在吗]\r\n回答=1\r\n[d]",
       {"a", "", "你好\\n在吗", "d"}},
      {"[a]\n回答=1\n[b]\n回答=2\n", {"a", "b"}},
      {"[a]\r\n[b]\n[c]\r\n", {"a", "b", "c"}},
      {std::string("[a]\r\n\0[b]\r\n", 11), {"a"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::wstring path = File(L"list" + std::to_wstring(n++) + L".db", c.bytes.data(), c.bytes.size());
    EXPECT_EQ(app::ReadKeywordList(path), c.keywords) << c.bytes;
    EXPECT_EQ(app::KeywordsOfBytes(c.bytes), c.keywords) << c.bytes;
  }
  EXPECT_THAT(app::ReadKeywordList(File(L"missing.db")), ElementsAre());
  EXPECT_THAT(app::ReadKeywordList(L""), ElementsAre());
}

TEST_F(StoreFiles, RepliesOfTheirEntries) {
  std::string longValue;
  for (int i = 0; i < 4000; ++i) longValue += "长";  // 8,000 bytes
  longValue += "|:|" + std::string(5000, 'z') + "末";
  const std::string crlf =
      "[三个]\r\n回答=a|:||:|b\r\n[尾随]\r\n回答=a|:|\r\n[开头]\r\n回答=|:|a\r\n[无回答]\r\n方式=设置匹配问\r\n"
      "[空]\r\n回答=\r\n[Hello]\r\n回答=hi\r\n[你好\\n在吗]\r\n回答=您好|:|稍等\r\n[长]\r\n回答=" + longValue + "\r\n";
  const std::wstring thesaurus = File(L"Thesaurus.db", crlf.data(), crlf.size());
  const std::wstring lfOnly = File(L"lf.db", "[一]\n回答=x|:|y\n[二]\n回答=z\n");
  struct Case {
    std::wstring path;
    std::string keyword;
    Texts replies;
  } cases[] = {
      {thesaurus, "三个", {"a", "", "b"}},
      {thesaurus, "尾随", {"a"}},
      {thesaurus, "开头", {"", "a"}},
      {thesaurus, "无回答", {""}},
      {thesaurus, "空", {""}},
      {thesaurus, "没有", {""}},
      {thesaurus, "hello", {"hi"}},
      {thesaurus, "你好\\n在吗", {"您好", "稍等"}},
      {thesaurus, "长", {longValue.substr(0, 8000), std::string(5000, 'z') + "末"}},
      {thesaurus, " ", {""}},
      {lfOnly, "一", {"x", "y"}},
      {lfOnly, "二", {"z"}},
      {L"", "三个", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(app::ReadReplies(c.path, c.keyword)), Shown(c.replies)) << c.keyword;
  EXPECT_EQ(app::ReadReplyValue(thesaurus, "长").size(), longValue.size()) << "read whole beyond 10,239 bytes";
}

TEST_F(StoreFiles, SaveAndDeleteKeepTheFormat) {
  const std::wstring thesaurus =
      File(L"Thesaurus.db", "[Hello]\r\n方式=设置匹配问\r\n回答=old\r\n优先级=1\r\n[其他]\r\n回答=o\r\n");
  // A save replaces the replies of the entry matched without regard to case; other keys stay.
  ASSERT_TRUE(app::SaveEntry(thesaurus, "HELLO", {"新", "", "x|:|y"}));
  EXPECT_THAT(app::ReadKeywordList(thesaurus), ElementsAre("Hello", "其他"));
  EXPECT_EQ(app::ReadReplies(thesaurus, "Hello"), (Texts{"新", "", "x", "y"}));
  EXPECT_EQ(tk::IniRead(thesaurus, "Hello", "方式"), "设置匹配问");
  EXPECT_EQ(tk::IniRead(thesaurus, "Hello", "优先级"), "1");

  // A multi-line keyword: stored, listed (at the end) and found again in its escaped form.
  const std::string typed = "你好\r\n在吗";
  ASSERT_TRUE(app::SaveEntry(thesaurus, typed, {"您好", "稍等"}));
  Texts list = app::ReadKeywordList(thesaurus);
  ASSERT_THAT(list, ElementsAre("Hello", "其他", "你好\\n在吗"));
  EXPECT_EQ(app::UnescapeKeyword(list.back()), typed);
  EXPECT_EQ(app::ReadReplies(thesaurus, list.back()), (Texts{"您好", "稍等"}));
  EXPECT_NE(tk::ReadWholeFile(thesaurus).find("[你好\\n在吗]\r\n回答=您好|:|稍等\r\n"), std::string::npos);

  // One empty reply writes an empty value; a long value is written and read whole.
  ASSERT_TRUE(app::SaveEntry(thesaurus, "其他", {""}));
  EXPECT_EQ(tk::IniRead(thesaurus, "其他", "回答"), "");
  std::string longReply;
  for (int i = 0; i < 9000; ++i) longReply += "字";
  ASSERT_TRUE(app::SaveEntry(thesaurus, "其他", {longReply, "b"}));
  EXPECT_EQ(Shown(app::ReadReplies(thesaurus, "其他")), Shown({longReply, "b"}));

  // A delete removes the entry with all its keys; saving it again adds it at the end.
  ASSERT_TRUE(app::DeleteEntry(thesaurus, "hello"));
  EXPECT_THAT(app::ReadKeywordList(thesaurus), ElementsAre("其他", "你好\\n在吗"));
  EXPECT_EQ(tk::IniRead(thesaurus, "Hello", "方式"), "");
  ASSERT_TRUE(app::SaveEntry(thesaurus, "Hello", {"again"}));
  EXPECT_THAT(app::ReadKeywordList(thesaurus), ElementsAre("其他", "你好\\n在吗", "Hello"));

  // A save into a missing file of an existing folder creates it.
  const std::wstring fresh = File(L"new.db");
  ASSERT_TRUE(app::SaveEntry(fresh, "k", {"v"}));
  EXPECT_THAT(app::ReadKeywordList(fresh), ElementsAre("k"));
}

TEST_F(StoreFiles, WriteFailuresAreReported) {
  const char kContent[] = "[k]\r\n回答=old\r\n";
  const std::wstring readOnly = File(L"readonly.db", kContent);
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::wstring locked = File(L"locked.db", kContent);
  HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  struct Case {
    const char* what;
    std::wstring path;
    bool holdsEntry;  // a missing file has nothing to delete: that delete succeeds
  } cases[] = {
      {"read-only file", readOnly, true},
      {"file opened without write sharing", locked, true},
      {"missing folder", folder_ + L"\\没有\\Thesaurus.db", false},
      {"empty path", L"", true},
      {"blank path", L"  ", true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(app::SaveEntry(c.path, "k", {"new"})) << c.what;
    EXPECT_FALSE(app::SaveEntry(c.path, "另一个", {"new"})) << c.what;
    EXPECT_EQ(app::DeleteEntry(c.path, "k"), !c.holdsEntry) << c.what;
  }
  CloseHandle(lock);
  for (const std::wstring& path : {readOnly, locked}) {
    EXPECT_EQ(tk::ReadWholeFile(path), kContent) << path;
    EXPECT_EQ(app::ReadReplies(path, "k"), Texts{"old"}) << path;
  }
  EXPECT_EQ(GetFileAttributesW((folder_ + L"\\没有").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StoreFiles, ReplacingTheThesaurus) {
  const std::wstring thesaurus = File(L"Thesaurus.db", "[k]\r\n回答=old\r\n");
  const std::wstring working = File(L"Thesaurus.ini");
  ASSERT_EQ(app::ReadReplies(thesaurus, "k"), Texts{"old"});

  const std::string text = "[k]\r\n回答=new\r\n";
  ASSERT_EQ(app::WriteWorkingCopy(working, text), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(tk::ReadWholeFile(working), text);

  ASSERT_TRUE(app::ReplaceThesaurusFile(working, thesaurus));
  EXPECT_EQ(app::ReadReplies(thesaurus, "k"), Texts{"new"});
  EXPECT_EQ(tk::ReadWholeFile(thesaurus), text);
  EXPECT_EQ(GetFileAttributesW(working.c_str()), INVALID_FILE_ATTRIBUTES) << "the working copy became the thesaurus";

  // Failures leave both files as they were.
  EXPECT_FALSE(app::ReplaceThesaurusFile(working, thesaurus)) << "no working copy";
  EXPECT_EQ(tk::ReadWholeFile(thesaurus), text);
  ASSERT_EQ(app::WriteWorkingCopy(working, "[x]\r\n"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(app::ReplaceThesaurusFile(working, folder_ + L"\\没有\\Thesaurus.db"));
  EXPECT_EQ(tk::ReadWholeFile(working), "[x]\r\n");
  EXPECT_EQ(tk::ReadWholeFile(thesaurus), text);

  // An empty text gives an empty file; a working copy that cannot be made reports it.
  ASSERT_EQ(app::WriteWorkingCopy(working, ""), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(tk::ReadWholeFile(working), "");
  EXPECT_NE(app::WriteWorkingCopy(folder_ + L"\\没有\\Thesaurus.ini", text), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE lock = CreateFileW(working.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(app::WriteWorkingCopy(working, text), static_cast<DWORD>(ERROR_SUCCESS)) << "working copy held open by another program";
  CloseHandle(lock);
}

namespace {

// Files other editors save: which are UTF-8 to be converted, and what conversion gives.
TEST(ForeignEncoding, Utf8IsToldFromCodePage936) {
  struct Case {
    const char* what;
    std::string bytes;
    bool foreign;
  } cases[] = {
      {"Notepad's UTF-8 with a mark", "\xEF\xBB\xBF[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n\xE5\x9B\x9E\xE7\xAD\x94=\xE6\x82\xA8\xE5\xA5\xBD\r\n", true},
      {"UTF-8 without a mark", "[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n", true},
      {"a mark before ASCII alone", "\xEF\xBB\xBF[a]\r\nk=1\r\n", false},
      {"a mark before code page 936", "\xEF\xBB\xBF[你好]\r\n回答=您好\r\n", false},
      {"code page 936", "[你好\\n在吗]\r\n回答=您好|:|稍等\r\n", false},
      {"ASCII alone", "[a]\r\nk=1\r\n", false},
      {"empty", "", false},
      {"UTF-8 cut in a character", "[\xE4\xBD\xA0\xE5\xA5]\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(app::IsForeignUtf8(c.bytes), c.foreign) << c.what;
}

TEST(ForeignEncoding, ConversionKeepsOutWhat936CannotHold) {
  // 你好, then U+0E01 (Thai, not in 936), U+1F600 (a pair in UTF-16), 你好 again and U+0E01 again.
  const std::string utf8 = "\xEF\xBB\xBF[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n\xE5\x9B\x9E\xE7\xAD\x94=a\xE0\xB8\x81"
                           "b\xF0\x9F\x98\x80" "c\xE4\xBD\xA0\xE5\xA5\xBD\xE0\xB8\x81\r\n";
  app::Conversion936 converted = app::ConvertUtf8To936(utf8);
  EXPECT_EQ(converted.bytes, "[你好]\r\n回答=abc你好\r\n");
  EXPECT_EQ(converted.leftOut, (std::vector<char32_t>{0x0E01, 0x1F600}));
  EXPECT_EQ(app::CharacterCodes(converted.leftOut, 20), "U+0E01、U+1F600");
  EXPECT_EQ(app::CharacterCodes(converted.leftOut, 1), "U+0E01等 2 个字符");

  converted = app::ConvertUtf8To936("[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n");
  EXPECT_EQ(converted.bytes, "[你好]\r\n");
  EXPECT_TRUE(converted.leftOut.empty());

  // A long file with one character left out: everything else comes through.
  std::string long8, long936;
  for (int i = 0; i < 20000; ++i) {
    long8 += "[\xE5\x85\xB3" + std::to_string(i) + "]\r\n";
    long936 += "[关" + std::to_string(i) + "]\r\n";
  }
  converted = app::ConvertUtf8To936(long8 + "\xF0\x9F\x98\x80" + long8);
  EXPECT_EQ(converted.bytes, long936 + long936);
  EXPECT_EQ(converted.leftOut, (std::vector<char32_t>{0x1F600}));

  std::string exact;
  EXPECT_TRUE(app::ExactlyIn936(L"\x4F60\x597D", &exact));
  EXPECT_EQ(exact, "你好");
  EXPECT_FALSE(app::ExactlyIn936(L"a\x0E01", &exact));
}

}  // namespace
