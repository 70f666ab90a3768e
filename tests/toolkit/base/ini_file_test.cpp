// The INI engine against the system's profile functions on the same files (the system is the
// oracle for reads), and its in-place edits compared byte for byte.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "toolkit/base/files.h"
#include "toolkit/base/ini_file.h"
#include "tests/support/wide_path.h"

using testsupport::W;

namespace {

using Texts = std::vector<std::string>;

// What GetPrivateProfileStringA answers, with a buffer larger than any value of the file; a
// missing key reads as the marker.
const char kMissing[] = "\x01missing";

std::string SystemValue(const std::string& file, const std::string& section, const std::string& key, size_t bufferSize) {
  std::string buffer(bufferSize, '\0');
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, &buffer[0],
                                     static_cast<DWORD>(buffer.size()), file.c_str());
  buffer.resize(n);
  return buffer;
}

std::string OurValue(const tk::IniFile& ini, const std::string& section, const std::string& key) {
  std::string value;
  return ini.Find(section, key, &value) ? value : std::string(kMissing);
}

// Splits a buffer of zero-terminated names ending in an empty name.
Texts NameList(const std::string& buffer, DWORD n) {
  Texts names;
  for (size_t i = 0; i < n;) {
    size_t end = buffer.find('\0', i);
    if (end == std::string::npos || end >= n) end = n;
    names.push_back(buffer.substr(i, end - i));
    i = end + 1;
  }
  return names;
}

Texts SystemSectionNames(const std::string& file, size_t bufferSize) {
  std::string buffer(bufferSize, '\0');
  DWORD n = GetPrivateProfileSectionNamesA(&buffer[0], static_cast<DWORD>(buffer.size()), file.c_str());
  return NameList(buffer, n);
}

Texts SystemKeyNames(const std::string& file, const std::string& section, size_t bufferSize) {
  std::string buffer(bufferSize, '\0');
  DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", &buffer[0], static_cast<DWORD>(buffer.size()),
                                     file.c_str());
  return NameList(buffer, n);
}

// The text before "=" of every line: names worth asking for, in and out of their sections.
Texts KeyCandidates(const std::string& bytes) {
  Texts keys;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string::npos && equals > 0) keys.push_back(line.substr(0, equals));
    start = end + 1;
  }
  return keys;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      wsprintfA(hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > 60) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

// An answer of ours that differs from Wine's on purpose (why is told beside the case); a
// null `ours` is an answer not compared at all.
struct Differs {
  std::string section, key;
  const char* ours;
};

struct ReadCase {
  const char* name;
  std::string bytes;
  Texts extraSections;  // asked besides the names the file lists
  Texts extraKeys;
  std::vector<Differs> differs = {};
};

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<ReadCase> TrickyFiles() {
  const std::string basic =
      "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\nname5=b\r\n";
  std::string lfOnly = basic, crOnly = basic;
  lfOnly.erase(std::remove(lfOnly.begin(), lfOnly.end(), '\r'), lfOnly.end());
  crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
  return {
      {"CR LF", basic, {"SECTION1", " section1 ", "section"}, {"NaMe1", "  name2  ", "name"}},
      {"LF only", lfOnly, {}, {}},
      {"CR only", crOnly, {}, {}},
      {"mixed line ends", "[s]\ra=1\nb=2\r\n\n\rc=3\n\r[t]\rd=4", {}, {}},
      {"no final line end", "[s]\r\nk=last", {}, {}},
      {"blanks", "  [ 空格前后 ]  \r\n  key  =  value with blanks  \r\n\tk2\t=\t'quoted'\t\r\n\x1Ak3\x1A=\x1Az\x1A\r\n"
                 "\v\fk4\v=\f x \r\n",
       {"空格前后", "  空格前后\t"}, {"key  ", "\tk2"}},
      {"quotes", "[q]\r\na=\"x\"\r\nb='y'\r\nc=\"z'\r\nd=\"\r\ne=\"\"\r\nf=\"a\"b\"\r\ng= \"q\" \r\nh=\"\"\"\r\ni='\r\n"
                 "j=\" spaced \"\r\n",
       {}, {}},
      {"duplicates", "[Dup]\r\nk=1\r\nK=2\r\n[dup]\r\nk=3\r\nj=4\r\n[other]\r\nk=5\r\n[DUP]\r\nm=6\r\n", {}, {"j", "m"}},
      {"comments and lines without =", ";c=1\r\n[S]\r\n;k=2\r\nk=3\r\nnokey\r\n; [T]\r\n#x=4\r\n[T]\r\nv=5\r\n", {"T"},
       {";k", "nokey", ";c"}},
      // Wine answers a blank section name from the lines before the first header; Windows
      // from a "[]" section only (its conformance test of the empty name), as we do.
      {"keys before the first section", "k=v\r\n=novalue\r\n\r\n[S]\r\nk=w\r\n", {"", " "}, {"k"},
       {{" ", "k", kMissing}}},
      {"header forms",
       "[a]b]\r\nk=1\r\n[noclose\r\nk=2\r\n[]\r\nk=3\r\n[x] trailing\r\nk=4\r\nx[y]\r\nk=5\r\n [lead]\r\nk=6\r\n[[in]]\r\nk=7\r\n"
       "[ ]\r\nk=8\r\n",
       {"a", "a]b", "noclose", "x", "[in]", "lead", "y"}, {"[noclose"}},
      {"values with = and empty values", "[s]\r\nk=a=b\r\ne=\r\nf =  \r\n = x\r\n", {}, {"", " "}},
      {"Chinese entries", "[你好\\n在吗]\r\n回答=您好|:|稍等\r\n方式=设置匹配问\r\n[问候]\r\n回答=早上好\r\n", {}, {}},
      {"trail bytes", "[\x81\x5D]\r\nk=1\r\n[\x81\x5C]\r\n\x81\x5C=\x81\x5C\\\r\n[\xB1\x7C|]\r\n\xB1\x5B=\xB1\x5D\r\n[\x81\x5Dx\r\nk=2\r\n",
       {}, {}},
      // Windows compares the names as UTF-16 without regard to case, so full-width Latin, Greek
      // and Cyrillic letters match their other case, as they do here; Wine folds ASCII only.
      {"letter case beyond ASCII", "[ＡＢ]\r\nＫ=1\r\n[Ω]\r\nж=2\r\n", {"ａｂ", "ω"}, {"ｋ", "Ж"},
       {{"ＡＢ", "ｋ", "1"}, {"ａｂ", "Ｋ", "1"}, {"ａｂ", "ｋ", "1"}, {"Ω", "Ж", "2"}, {"ω", "Ж", "2"}, {"ω", "ж", "2"}}},
      // Wine's conversion to UTF-16 takes the byte after any lead byte as its trail, even "="
      // (never a GBK trail byte), and turns a lone lead byte into "?"; we keep every byte as
      // it is, so "k\x81=v" is the key "k\x81" and a lone lead byte reads back unchanged. A
      // name ending in a lone lead byte is no text anyone types: its answer is not compared.
      {"bytes that are not GBK", "[a\x80]\r\nk\x80=\x80v\r\n[b\xFF]\r\nk=\xFF\r\n[d]\r\nk\x81=v\r\nj=\x81\r\n",
       {}, {},
       {{"d", "k\x81", "v"}, {"d", "j", "\x81"}, {"b\xFF", "k\x81", nullptr}}},
      // The profile functions step over a UTF-8 byte-order mark (Wine then reads the rest as
      // UTF-8, so the case keeps to ASCII).
      {"byte-order mark", "\xEF\xBB\xBF[first]\r\nk=1\r\n[second]\r\nk=2\r\n", {"\xEF\xBB\xBF[first]"}, {}},
      {"ideographic spaces", "[\xA1\xA1S\xA1\xA1]\r\n\xA1\xA1k\xA1\xA1=\xA1\xA1v\xA1\xA1\r\n", {"S"}, {"k"}},
      {"200 KB value", "[big]\r\nv=" + Repeat("回复|:|", 200 * 1024 / 7) + "\r\n[after]\r\nv=1\r\n", {}, {}},
  };
}

TEST(IniDifferential, ReadsEqualTheSystemsOnTrickyFiles) {
  int index = 0;
  for (const ReadCase& c : TrickyFiles()) {
    SCOPED_TRACE(c.name);
    const std::string file = ".\\tricky" + std::to_string(index++) + ".ini";
    ASSERT_TRUE(tk::WriteWholeFile(W(file), c.bytes));
    const size_t buffer = c.bytes.size() + 64;
    tk::IniFile ini(c.bytes);

    Texts systemSections = SystemSectionNames(file, buffer);
    EXPECT_EQ(ini.SectionNames(), systemSections);

    std::set<std::string> sections(systemSections.begin(), systemSections.end());
    sections.insert(c.extraSections.begin(), c.extraSections.end());
    std::set<std::string> keys(c.extraKeys.begin(), c.extraKeys.end());
    for (const std::string& k : KeyCandidates(c.bytes)) keys.insert(k);
    for (const std::string& s : systemSections)
      for (const std::string& k : SystemKeyNames(file, s, buffer)) keys.insert(k);
    for (const std::string& s : sections) {
      for (const std::string& k : keys) {
        if (k.empty() || s.empty()) continue;  // the "A" functions do not look such names up
        auto differs = std::find_if(c.differs.begin(), c.differs.end(),
                                    [&](const Differs& d) { return d.section == s && d.key == k; });
        if (differs != c.differs.end()) {
          if (differs->ours) {
            EXPECT_EQ(Shown(OurValue(ini, s, k)), Shown(differs->ours)) << Shown(s) << " " << Shown(k);
          }
          continue;
        }
        EXPECT_EQ(Shown(OurValue(ini, s, k)), Shown(SystemValue(file, s, k, buffer)))
            << "[" << Shown(s) << "] " << Shown(k);
      }
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    tk::DeleteFileAt(W(file));
  }
}

TEST(IniDifferential, TwentyThousandEntries) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    std::string n = std::to_string(i);
    bytes += "[关键词" + n + "]\r\n回答=回复甲" + n + "|:|回复乙\r\n";
    if (i % 7 == 0) bytes += "方式=" + n + "\r\n";
  }
  const std::string file = ".\\twenty_thousand.ini";
  ASSERT_TRUE(tk::WriteWholeFile(W(file), bytes));
  tk::IniFile ini(bytes);
  Texts names = SystemSectionNames(file, bytes.size() + 64);
  ASSERT_EQ(names.size(), 20000u);
  EXPECT_EQ(ini.SectionNames(), names);
  for (size_t i = 0; i < names.size(); i += 13) {
    for (const char* key : {"回答", "方式"}) {
      ASSERT_EQ(OurValue(ini, names[i], key), SystemValue(file, names[i], key, 4096)) << names[i] << " " << key;
    }
  }
  EXPECT_EQ(OurValue(ini, "关键词19999", "回答"), "回复甲19999|:|回复乙");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  tk::DeleteFileAt(W(file));
}

// Deleting a section, here and with WritePrivateProfileStringA(section, NULL, NULL): the two
// files then answer every lookup alike. The names repeat in other letter case, so a delete
// that took more than the first section of a name, or the wrong one, shows.
TEST(IniDifferential, DeletesEqualTheSystems) {
  struct DeleteCase {
    const char* name;
    std::string bytes;
    Texts deletes;  // one after another
  } cases[] = {
      {"three of one name", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=x\r\n[a]\r\nk=3\r\n", {"a", "A", "a", "a"}},
      {"duplicates among others", "[x]\r\nk=0\r\n[Dup]\r\nk=1\r\n[y]\r\nk=2\r\n[dup]\r\nk=3\r\nm=4\r\n[DUP]\r\nk=5\r\n",
       {"DUP", "y", "dup"}},
      {"Chinese keywords of other case", "[你好Ａ]\r\n回答=1\r\n[问候]\r\n回答=2\r\n[你好a]\r\n回答=3\r\n[你好A]\r\n回答=4\r\n",
       {"你好A", "问候", "你好a"}},
      {"missing name", "[a]\r\nk=1\r\n", {"b", "a", "a"}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = ".\\deleted.ini";
    ASSERT_TRUE(tk::WriteWholeFile(W(file), c.bytes));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // read afresh
    tk::IniFile ini(c.bytes);
    for (const std::string& section : c.deletes) {
      SCOPED_TRACE("delete [" + section + "]");
      ini.DeleteSection(section);
      WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
      const size_t buffer = c.bytes.size() + 64;
      Texts systemSections = SystemSectionNames(file, buffer);
      EXPECT_EQ(ini.SectionNames(), systemSections);
      for (const std::string& s : {std::string("a"), std::string("dup"), std::string("你好a"), std::string("x"),
                                   std::string("y"), std::string("问候")}) {
        for (const std::string& k : KeyCandidates(c.bytes)) {
          EXPECT_EQ(Shown(OurValue(ini, s, k)), Shown(SystemValue(file, s, k, buffer))) << "[" << s << "] " << k;
        }
      }
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    tk::DeleteFileAt(W(file));
  }
}

// Sections added here and with WritePrivateProfileStringA, enough of them that the index of
// names grows several times over, then the first of a repeated name deleted: the later one
// (added before the growth) must still answer, and every name as the system answers it.
TEST(IniDifferential, AddsPastTheIndexGrowthThenDeletesEqualTheSystems) {
  const std::string bytes = "[Dup]\r\nk=1\r\n[x]\r\nk=x\r\n[dUP]\r\nk=2\r\n";
  const std::string file = ".\\grown.ini";
  ASSERT_TRUE(tk::WriteWholeFile(W(file), bytes));
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  tk::IniFile ini(bytes);
  Texts names = {"dup", "x"};
  for (int i = 0; i < 300; ++i) {
    const std::string name = "节" + std::to_string(i), value = std::to_string(i * 7);
    ini.SetValue(name, "k", value);
    WritePrivateProfileStringA(name.c_str(), "k", value.c_str(), file.c_str());
    names.push_back(name);
  }
  for (const std::string& deleted : {"DUP", "节7", "x", "节299"}) {
    ini.DeleteSection(deleted);
    WritePrivateProfileStringA(deleted.c_str(), nullptr, nullptr, file.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  const size_t buffer = 64 * 1024;
  EXPECT_EQ(ini.SectionNames(), SystemSectionNames(file, buffer));
  for (const std::string& s : names) EXPECT_EQ(Shown(OurValue(ini, s, "k")), Shown(SystemValue(file, s, "k", buffer))) << s;
  EXPECT_EQ(ini.Value("dup", "k"), "2");
  tk::DeleteFileAt(W(file));
}

// Edits: the file must differ from the original only in the lines of the entry concerned.
struct EditCase {
  const char* name;
  std::string before;
  void (*edit)(tk::IniFile&);
  std::string after;
};

TEST(IniEdits, ChangeOnlyTheLinesOfTheEntry) {
  // The untouched entries hold everything Wine's re-serialisation used to lose: blanks inside
  // a header, blanks around values, an empty header, blank lines, LF-only line ends.
  const std::string crlf =
      "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=您好\r\n方式=1\r\n\r\n[尾]\r\n回答=x";
  std::string lf = crlf;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  auto ToLf = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
  };
  std::vector<EditCase> cases = {
      {"replace a value", crlf, [](tk::IniFile& f) { f.SetValue("你好", "回答", "新的|:|回复"); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=新的|:|回复\r\n方式=1\r\n\r\n[尾]\r\n回答=x"},
      {"replace a value with blanks around it", crlf, [](tk::IniFile& f) { f.SetValue("空格前后", "回答", "v"); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =v\r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=您好\r\n方式=1\r\n\r\n[尾]\r\n回答=x"},
      {"add a key to a section", crlf, [](tk::IniFile& f) { f.SetValue("你好", "优先级", "1"); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=您好\r\n方式=1\r\n优先级=1\r\n\r\n[尾]\r\n回答=x"},
      {"add a key to the last section without a final line end", crlf,
       [](tk::IniFile& f) { f.SetValue("尾", "方式", "2"); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=您好\r\n方式=1\r\n\r\n[尾]\r\n回答=x\r\n方式=2\r\n"},
      {"add an entry", crlf, [](tk::IniFile& f) { f.SetValue("新词", "回答", "甲|:|乙"); },
       crlf + "\r\n[新词]\r\n回答=甲|:|乙\r\n"},
      {"delete an entry", crlf, [](tk::IniFile& f) { EXPECT_FALSE(f.DeleteSection("你好").empty()); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[尾]\r\n回答=x"},
      {"delete the last entry", crlf, [](tk::IniFile& f) { EXPECT_FALSE(f.DeleteSection("尾").empty()); },
       "; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=您好\r\n方式=1\r\n\r\n"},
      {"delete a missing entry", crlf, [](tk::IniFile& f) { EXPECT_TRUE(f.DeleteSection("没有").empty()); }, crlf},
      {"replace a value, LF only", lf, [](tk::IniFile& f) { f.SetValue("你好", "回答", "新的|:|回复"); },
       ToLf("; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[你好]\r\n回答=新的|:|回复\r\n方式=1\r\n\r\n[尾]\r\n回答=x")},
      {"add an entry, LF only", lf, [](tk::IniFile& f) { f.SetValue("新词", "回答", "甲"); }, lf + "\n[新词]\n回答=甲\n"},
      {"delete an entry, LF only", lf, [](tk::IniFile& f) { EXPECT_FALSE(f.DeleteSection("你好").empty()); },
       ToLf("; 词库\r\n[ 空格前后 ]\r\n  回答 =  两边有空格  \r\n\r\n[]\r\n孤立=1\r\n[尾]\r\n回答=x")},
      // As the profile functions delete: the first section of the name only.
      {"delete the first of duplicated sections", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n[A]\r\nk=3\r\n",
       [](tk::IniFile& f) { EXPECT_FALSE(f.DeleteSection("a").empty()); }, "[b]\r\nk=2\r\n[A]\r\nk=3\r\n"},
      {"a byte-order mark stays before a new first section", "\xEF\xBB\xBF",
       [](tk::IniFile& f) { f.SetValue("s", "k", "1"); }, "\xEF\xBB\xBF[s]\r\nk=1\r\n"},
      {"first of duplicated keys is written", "[a]\r\nk=1\r\nK=2\r\n", [](tk::IniFile& f) { f.SetValue("A", "k", "9"); },
       "[a]\r\nk=9\r\nK=2\r\n"},
      {"new file", "", [](tk::IniFile& f) { f.SetValue("系统配置", "Process ID", "42"); }, "[系统配置]\r\nProcess ID=42\r\n"},
      {"letter case and blanks of the name asked", "[Sec]\r\nKey=1\r\n", [](tk::IniFile& f) { f.SetValue(" sec ", "KEY", "2"); },
       "[Sec]\r\nKey=2\r\n"},
      // A value that reads the same already keeps its line as written.
      {"unchanged value with blanks", "[系统配置]\r\nForm = 1\r\nSet=2\r\n",
       [](tk::IniFile& f) { EXPECT_TRUE(f.SetValue("系统配置", "Form", "1").empty()); },
       "[系统配置]\r\nForm = 1\r\nSet=2\r\n"},
      {"unchanged quoted value", "[a]\r\nk=\"v\"\r\n", [](tk::IniFile& f) { EXPECT_TRUE(f.SetValue("a", "k", "v").empty()); },
       "[a]\r\nk=\"v\"\r\n"},
      {"changed value beside blanks", "[系统配置]\r\nForm = 1\r\n", [](tk::IniFile& f) { f.SetValue("系统配置", "Form", "0"); },
       "[系统配置]\r\nForm =0\r\n"},
      {"bytes after a zero byte stay", std::string("[a]\r\nk=1\r\nx=\0y\r\n", 16),
       [](tk::IniFile& f) { f.SetValue("a", "k", "2"); }, std::string("[a]\r\nk=2\r\nx=\0y\r\n", 16)},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    tk::IniFile ini(c.before);
    c.edit(ini);
    EXPECT_EQ(Shown(ini.Bytes()), Shown(c.after));
    EXPECT_EQ(ini.Bytes(), c.after);
    // The edited file reads back the same, and the system reads it as we do.
    tk::IniFile reread(ini.Bytes());
    EXPECT_EQ(reread.SectionNames(), ini.SectionNames());
    const std::string file = ".\\edited.ini";
    ASSERT_TRUE(tk::WriteWholeFile(W(file), ini.Bytes()));
    Texts sections = SystemSectionNames(file, c.after.size() + 64);
    EXPECT_EQ(sections, ini.SectionNames());
    for (const std::string& section : sections) {
      for (const std::string& key : KeyCandidates(c.after)) {
        if (tk::IsBlank(section) || tk::IsBlank(key)) continue;
        // The system's answer is a zero-terminated text: it ends where a zero byte stands.
        std::string ours = OurValue(reread, section, key);
        ours = ours.substr(0, ours.find('\0'));
        EXPECT_EQ(Shown(ours), Shown(SystemValue(file, section, key, c.after.size() + 64))) << section << " " << key;
      }
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    tk::DeleteFileAt(W(file));
  }
}

// A lone lead byte before the closing "]" ("[\x81]"): Windows and Wine take the "]" as its
// trail byte and see no header, yet the keyword list shows the line as an entry. Here the
// "]" closes the header, so that the entry can be read, saved in place and deleted.
TEST(IniEdits, ALeadByteBeforeTheClosingBracketStillEndsTheHeader) {
  tk::IniFile ini("[\x81]\r\n回答=1\r\n[b]\r\n回答=2\r\n[ \xB0]  \r\n回答=3\r\n");
  EXPECT_EQ(ini.SectionNames(), (Texts{"\x81", "b", "\xB0"}));
  EXPECT_EQ(ini.Value("\x81", "回答"), "1");
  EXPECT_EQ(ini.Value("\xB0", "回答"), "3");
  ini.SetValue("\x81", "回答", "9");
  EXPECT_EQ(ini.Bytes(), "[\x81]\r\n回答=9\r\n[b]\r\n回答=2\r\n[ \xB0]  \r\n回答=3\r\n");
  ini.DeleteSection("\x81");
  EXPECT_EQ(ini.Bytes(), "[b]\r\n回答=2\r\n[ \xB0]  \r\n回答=3\r\n");
  // A character whose trail byte is "]" is still one character: "[\x81]]" names "\x81]".
  EXPECT_EQ(tk::IniFile("[\x81]]\r\nk=1\r\n").SectionNames(), Texts{"\x81]"});
}

// An engine made without bytes (as a thesaurus not yet loaded holds) is an empty file: it finds
// nothing and takes a first section as one.
TEST(IniEdits, AnEngineWithoutBytesIsAnEmptyFile) {
  for (tk::IniFile ini : {tk::IniFile(), tk::IniFile(std::string())}) {
    EXPECT_FALSE(ini.HasSection("s"));
    EXPECT_EQ(ini.Value("s", "k"), "");
    EXPECT_TRUE(ini.DeleteSection("s").empty());
    EXPECT_EQ(ini.SetValue("s", "k", "v").size(), 1u);
    EXPECT_EQ(ini.Bytes(), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ini.SectionNames(), Texts{"s"});
    EXPECT_EQ(ini.Value("S", "K"), "v");
  }
}

TEST(IniEdits, WrittenValuesReadBackAsTheSystemReadsThem) {
  tk::IniFile ini("[s]\r\nk=old\r\n");
  const std::string big(144003, 'x');
  ini.SetValue("s", "k", big);
  ini.SetValue("新", "回答", "甲|:|乙");
  ASSERT_TRUE(tk::WriteWholeFile(L".\\written.ini", ini.Bytes()));
  EXPECT_EQ(SystemValue(".\\written.ini", "s", "k", 200000), big);
  EXPECT_EQ(SystemValue(".\\written.ini", "新", "回答", 100), "甲|:|乙");
  EXPECT_EQ(ini.Value("s", "k"), big);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ".\\written.ini");
  tk::DeleteFileAt(L".\\written.ini");
}

}  // namespace

namespace {

TEST(IniKeyNames, EveryKeyOfTheFirstSectionOnceInFileOrder) {
  const tk::IniFile ini("[s]\r\n b =1\r\na=2\r\nB=3\r\n;c=4\r\nno value line\r\n[S]\r\nz=1\r\n[空]\r\n");
  EXPECT_EQ(ini.KeyNames("s"), (std::vector<std::string>{"b", "a", ";c"}));
  EXPECT_TRUE(ini.KeyNames("空").empty());
  EXPECT_TRUE(ini.KeyNames("missing").empty());
}

}  // namespace

// What a save compares with the file while it writes: the bytes as they stood, kept across the
// edits that follow, also where those edits change a part that was already edited (its text is
// then changed in place) or empty it.
TEST(IniEdits, KeptBytesOutliveLaterEdits) {
  tk::IniFile ini("[a]\r\n回答=1\r\n[b]\r\n回答=2\r\n[c]\r\n回答=3");
  ini.SetValue("b", "回答", "二");
  ini.SetValue("新", "回答", "x");
  const std::string before = ini.Bytes();
  auto Join = [](const std::vector<std::string_view>& pieces) {
    std::string bytes;
    for (std::string_view p : pieces) bytes += p;
    return bytes;
  };
  tk::IniFile::Kept kept = ini.Keep();
  EXPECT_EQ(Join(kept.pieces), before);
  ini.SetValue("b", "回答", "a much longer value than the one kept, so that its text moves");
  ini.SetValue("新", "回答", "y");
  ini.DeleteSection("a");
  ini.SetValue("另一个", "回答", "z");
  const tk::IniFile::Kept moved = std::move(kept);
  EXPECT_EQ(Join(moved.pieces), before);
  EXPECT_EQ(Join(ini.Pieces()), ini.Bytes());
  EXPECT_EQ(ini.Bytes(), "[b]\r\n回答=a much longer value than the one kept, so that its text moves\r\n[c]\r\n回答=3\r\n"
                         "[新]\r\n回答=y\r\n[另一个]\r\n回答=z\r\n");
}
