// Export and import: CSV that Python's csv module writes (and reads back, csv_files.py), GBK
// and UTF-8 files, thesaurus files, and the merge into a thesaurus that shares keywords.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/thesaurus/exchange.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace {

using Texts = std::vector<std::string>;

std::string CsvDir() {
  const char* dir = std::getenv("REPLIQO_CSV_DIR");
  return dir ? dir : ".";
}

std::wstring Fresh(const std::string& name, const std::string& bytes) {
  const std::wstring path = L".\\" + tk::WideFrom936(name);
  EXPECT_TRUE(tk::WriteWholeFile(path, bytes));
  return path;
}

std::wstring W(const std::string& text936) { return tk::WideFrom936(text936); }

std::vector<std::pair<std::string, Texts>> EntriesOf(const app::Incoming& in) {
  std::vector<std::pair<std::string, Texts>> out;
  for (const app::IncomingEntry& e : in.entries) out.push_back({e.typedKeyword, e.replies});
  return out;
}

// What the Python files hold, once read: the rows kept, gathered by keyword.
const std::vector<std::pair<std::string, Texts>> kPythonEntries = {
    {"价格", {"一百元, 含运费", "他说\"包邮\"", "一百元, 含运费"}},
    {"Hello", {"Hi"}},
    {"欧元", {"€5"}},
    {"换行\r\n关键词", {"keyword on two lines"}},
};

TEST(Import, CsvFromPythonInEveryEncodingReadsTheSame) {
  for (const char* name : {"python-bom.csv", "python-utf8.csv", "python-gbk.csv"}) {
    SCOPED_TRACE(name);
    const std::string bytes = tk::ReadWholeFile(W(CsvDir() + "\\" + name));
    ASSERT_FALSE(bytes.empty()) << "written by csv_files.py";
    app::Incoming in = app::ReadCsv(bytes);
    EXPECT_EQ(EntriesOf(in), kPythonEntries);
    std::vector<std::string> reasons;
    for (const app::SkippedText& s : in.skipped) reasons.push_back(s.where + " " + s.reason);
    const bool gbk = std::string(name) == "python-gbk.csv";  // it has no row of the emoji
    if (gbk)
      EXPECT_EQ(reasons, (Texts{"第 5 行 回复中含有换行符", "第 9 行 缺少关键词"}));
    else
      EXPECT_EQ(reasons, (Texts{"第 5 行 回复中含有换行符", "第 6 行 含有 GBK 无法表示的字符", "第 10 行 缺少关键词"}));
    EXPECT_EQ(in.skipped[0].text, "多行，第一行\n第二行");
    EXPECT_NE(app::SkippedList(in.skipped, 10).find("第 5 行：回复中含有换行符（多行，"), std::string::npos);
  }
}

TEST(Import, CsvFieldsFollowRfc4180) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},             // LF and no final line end
      {"\"a,b\",\"c\"\"d\"\r\n", {{"a,b", "c\"d"}}},      // commas and doubled quotes
      {"\"two\r\nlines\",x\r\n", {{"two\r\nlines", "x"}}},
      {"\"\",\r\n", {{"", ""}}},                          // empty fields
      {"a,\"b\"\"\"", {{"a", "b\""}}},
      {"x\r\n\r\ny", {{"x"}, {""}, {"y"}}},               // a blank line is a blank record
      {"a\"b,c", {{"a\"b", "c"}}},                        // a quote inside an unquoted field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::vector<std::string>> records;
    for (const auto& r : app::ParseCsv(W(c.text))) {
      records.emplace_back();
      for (const std::wstring& f : r) records.back().push_back(tk::To936(f));
    }
    EXPECT_EQ(records, c.records);
  }
}

TEST(Import, MergeAddsWhatIsMissingAndAnnouncesItExactly) {
  // Overlapping keywords: 价格 holds one of the imported replies, hello is Hello in another case.
  const std::string before = "[价格]\r\n方式=设置匹配问\r\n回答=一百元, 含运费|:|老回复\r\n[hello]\r\n回答=Hi\r\n";
  app::Thesaurus thesaurus;
  thesaurus.Load(Fresh("merge.db", before));
  app::Incoming in = app::ReadCsv(tk::ReadWholeFile(W(CsvDir() + "\\python-bom.csv")));
  app::MergePlan plan = app::PlanMerge(thesaurus, in);
  EXPECT_EQ(app::MergeSummary(plan), "新增 2 个关键词，为 1 个关键词添加 1 条回复，跳过 3 条重复");
  EXPECT_EQ(plan.skipped.size(), 3u);
  ASSERT_TRUE(thesaurus.SaveEntries(plan.writes, nullptr));
  EXPECT_EQ(tk::ReadWholeFile(L".\\merge.db"),
            "[价格]\r\n方式=设置匹配问\r\n回答=一百元, 含运费|:|老回复|:|他说\"包邮\"\r\n[hello]\r\n回答=Hi\r\n"
            "[欧元]\r\n回答=€5\r\n[换行\\n关键词]\r\n回答=keyword on two lines\r\n");
  // The same import again adds nothing.
  thesaurus.Load(L".\\merge.db");
  app::MergePlan again = app::PlanMerge(thesaurus, in);
  EXPECT_TRUE(again.writes.empty());
  EXPECT_EQ(app::MergeSummary(again), "新增 0 个关键词，为 0 个关键词添加 0 条回复，跳过 6 条重复");
}

TEST(Export, CsvRoundTripsAndPythonReadsItBack) {
  app::Thesaurus thesaurus;
  thesaurus.Load(Fresh("export.db", ""));
  app::MergePlan plan = app::PlanMerge(thesaurus, app::ReadCsv(tk::ReadWholeFile(W(CsvDir() + "\\python-bom.csv"))));
  EXPECT_EQ(app::MergeSummary(plan), "新增 4 个关键词，为 0 个关键词添加 0 条回复，跳过 1 条重复");
  ASSERT_TRUE(thesaurus.SaveEntries(plan.writes, nullptr));
  const std::string csv = app::ExportCsv(thesaurus, app::CopyRows(thesaurus.Keywords()));
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  // csv_files.py check reads this file with Python's csv module.
  ASSERT_TRUE(tk::WriteWholeFile(W(CsvDir() + "\\exported.csv"), csv));
  app::Incoming back = app::ReadCsv(csv);
  EXPECT_TRUE(back.skipped.empty());
  std::vector<std::pair<std::string, Texts>> expected = kPythonEntries;
  expected[0].second.pop_back();  // the duplicate was not imported
  EXPECT_EQ(EntriesOf(back), expected);
}

TEST(Export, ThesaurusFileOfTheShownEntriesReadsBack) {
  const std::string text = "[a]\r\n回答=1|:|2\r\n优先级=1\r\n[b]\r\n回答=3\r\n[c\\n二]\r\n回答=4\r\n";
  app::Thesaurus thesaurus;
  thesaurus.Load(Fresh("shown.db", text));
  const std::string file = app::ExportThesaurusFile(thesaurus, {"a", "c\\n二"});
  EXPECT_EQ(file, "[a]\r\n回答=1|:|2\r\n[c\\n二]\r\n回答=4\r\n");
  app::Incoming in = app::ReadThesaurusFile(file);
  EXPECT_EQ(EntriesOf(in), (std::vector<std::pair<std::string, Texts>>{{"a", {"1", "2"}}, {"c\r\n二", {"4"}}}));
  // A thesaurus file with a name twice: the first section answers, as the profile functions read it.
  in = app::ReadThesaurusFile("[k]\r\n回答=x\r\n[K]\r\n回答=y\r\n[空]\r\n方式=1\r\n");
  EXPECT_EQ(EntriesOf(in), (std::vector<std::pair<std::string, Texts>>{{"k", {"x"}}}));
}

}  // namespace
