#pragma once
// Moving entries between the thesaurus and spreadsheets or other thesauri: export as CSV
// (UTF-8 with a byte-order mark, as Excel opens it right; one row per reply: keyword, reply;
// RFC 4180 quoting) or as a thesaurus file, and import of either, merged into the thesaurus
// (new keywords added, existing ones given only the replies they lack, nothing removed).
// Everything here works on bytes; the window reads and writes the files.
#include <string>
#include <string_view>
#include <vector>

#include "app/thesaurus/thesaurus_model.h"

namespace app {

// The first row of an exported CSV; an imported file's first row equal to it is no entry.
inline constexpr char kCsvHeaderKeyword[] = "关键词";
inline constexpr char kCsvHeaderReply[] = "回复";

// The CSV of the entries (stored keywords, in that order) of the thesaurus: a header row, then
// one row per non-empty reply; a keyword on several lines keeps its line breaks in its cell.
std::string ExportCsv(const Thesaurus& thesaurus, const std::vector<std::string>& storedKeywords);
// A thesaurus file of those entries: each section with its "回答" key only.
std::string ExportThesaurusFile(const Thesaurus& thesaurus, const std::vector<std::string>& storedKeywords);

// An entry read from an imported file.
struct IncomingEntry {
  std::string typedKeyword;  // as typed in the keyword box (a line break as CR LF)
  std::vector<std::string> replies;
};
// A text of the imported file that was not taken, and why.
struct SkippedText {
  std::string where;   // "第 12 行" or the keyword
  std::string text;    // code page 936 (characters it cannot hold as "?")
  std::string reason;  // "含有换行符", "含有 GBK 无法表示的字符", ...
};
struct Incoming {
  std::vector<IncomingEntry> entries;
  std::vector<SkippedText> skipped;
};

// The records of RFC 4180 CSV text: fields separated by commas, records by CR LF or LF, a
// quoted field holding commas, line breaks and doubled quotes.
std::vector<std::vector<std::wstring>> ParseCsv(const std::wstring& text);
// The rows of a CSV file in UTF-8 (with or without a byte-order mark) or GBK: the encoding
// is UTF-8 when the bytes are valid UTF-8, else GBK.
Incoming ReadCsv(std::string_view bytes);
// The entries of a thesaurus file.
Incoming ReadThesaurusFile(std::string_view bytes);

// What a merge of the incoming entries into the thesaurus will write.
struct MergePlan {
  std::vector<Thesaurus::Entry> writes;  // whole new reply lists of the entries that change
  size_t newKeywords = 0, extendedKeywords = 0, addedReplies = 0, duplicates = 0;
  std::vector<SkippedText> skipped;  // the file's skipped texts
};
MergePlan PlanMerge(const Thesaurus& thesaurus, const Incoming& incoming);
// "新增 12 个关键词，为 5 个关键词添加 9 条回复，跳过 3 条重复"
std::string MergeSummary(const MergePlan& plan);
// The skipped texts, one per line, at most `shown` of them (then how many more).
std::string SkippedList(const std::vector<SkippedText>& skipped, size_t shown);

}  // namespace app
