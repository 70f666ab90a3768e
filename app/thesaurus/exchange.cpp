#include "app/thesaurus/exchange.h"

#include <windows.h>

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "app/thesaurus/foreign_encoding.h"
#include "app/thesaurus/store.h"
#include "toolkit/base/files.h"
#include "toolkit/base/ini_file.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kReplyKey[] = "回答";

std::string Utf8Of936(const std::string& text) { return tk::ToUtf8(tk::WideFrom936(text)); }

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvRow(const std::string& keyword936, const std::string& reply936) {
  return CsvField(Utf8Of936(keyword936)) + "," + CsvField(Utf8Of936(reply936)) + "\r\n";
}

// Every line break (CR LF, CR or LF) as CR LF.
std::wstring CrLfBreaks(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      out += L"\r\n";
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Where(size_t record) {
  char text[32];
  std::snprintf(text, sizeof text, "第 %u 行", static_cast<unsigned>(record));
  return text;
}

// Entries gathered by keyword as the thesaurus matches names (blanks around and letter case
// do not count), in the order of their first appearance.
class Gathered {
public:
  explicit Gathered(Incoming& into) : into_(into) {}
  void Add(const std::string& typedKeyword, const std::string& reply) {
    const std::string name = tk::FoldIniName(EscapeKeyword(typedKeyword));
    auto found = index_.find(name);
    if (found == index_.end()) {
      found = index_.emplace(name, into_.entries.size()).first;
      into_.entries.push_back({typedKeyword, {}});
    }
    into_.entries[found->second].replies.push_back(reply);
  }

private:
  Incoming& into_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

std::string ExportCsv(const Thesaurus& thesaurus, const std::vector<std::string>& storedKeywords) {
  std::string out = kUtf8Mark;
  out += Utf8Of936(kCsvHeaderKeyword) + "," + Utf8Of936(kCsvHeaderReply) + "\r\n";
  for (const std::string& stored : storedKeywords) {
    const std::string keyword = UnescapeKeyword(stored);
    bool any = false;
    for (const std::string& reply : thesaurus.Replies(stored)) {
      if (reply.empty()) continue;
      out += CsvRow(keyword, reply);
      any = true;
    }
    if (!any) out += CsvRow(keyword, "");  // the keyword is not lost, though it has no reply
  }
  return out;
}

std::string ExportThesaurusFile(const Thesaurus& thesaurus, const std::vector<std::string>& storedKeywords) {
  std::string out;
  for (const std::string& stored : storedKeywords)
    out += "[" + stored + "]\r\n" + kReplyKey + "=" + thesaurus.ReplyValue(stored) + "\r\n";
  return out;
}

std::vector<std::vector<std::wstring>> ParseCsv(const std::wstring& text) {
  std::vector<std::vector<std::wstring>> records;
  std::vector<std::wstring> record;
  std::wstring field;
  bool quoted = false, fieldStarted = false;
  auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    records.push_back(std::move(record));
    record.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (quoted) {
      if (c == L'"') {
        if (i + 1 < text.size() && text[i + 1] == L'"') {
          field += L'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == L'"' && !fieldStarted) {
      quoted = fieldStarted = true;
    } else if (c == L',') {
      endField();
    } else if (c == L'\r' || c == L'\n') {
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      endRecord();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (fieldStarted || !field.empty() || !record.empty() || quoted) endRecord();
  return records;
}

Incoming ReadCsv(std::string_view bytes) {
  std::wstring text;
  if (bytes.substr(0, 3) == kUtf8Mark) {
    tk::ToWide(bytes.data() + 3, bytes.size() - 3, CP_UTF8, false, &text);
  } else if (!tk::ToWide(bytes.data(), bytes.size(), CP_UTF8, true, &text)) {
    tk::ToWide(bytes.data(), bytes.size(), tk::kCodePage936, false, &text);
  }
  Incoming incoming;
  Gathered gathered(incoming);
  const std::vector<std::vector<std::wstring>> records = ParseCsv(text);
  for (size_t r = 0; r < records.size(); ++r) {
    const std::vector<std::wstring>& fields = records[r];
    auto shown = [&](size_t i) { return i < fields.size() ? tk::To936(fields[i]) : std::string(); };
    if (r == 0 && fields.size() >= 2 && shown(0) == kCsvHeaderKeyword && shown(1) == kCsvHeaderReply) continue;
    bool blank = true;
    for (const std::wstring& f : fields) blank = blank && f.empty();
    if (blank) continue;
    auto skip = [&](const char* reason) {
      incoming.skipped.push_back({Where(r + 1), shown(0) + (fields.size() > 1 ? "，" + shown(1) : ""), reason});
    };
    std::string keyword, reply;
    if (fields.size() < 2 || tk::IsBlank(tk::To936(fields[0]))) {
      skip("缺少关键词");
    } else if (fields[1].empty()) {
      skip("缺少回复");
    } else if (fields[1].find_first_of(L"\r\n") != std::wstring::npos) {
      skip("回复中含有换行符");
    } else if (!ExactlyIn936(CrLfBreaks(fields[0]), &keyword) || !ExactlyIn936(fields[1], &reply)) {
      skip("含有 GBK 无法表示的字符");
    } else if (reply.find("|:|") != std::string::npos) {
      skip("回复中含有分隔符 |:|");
    } else {
      gathered.Add(keyword, reply);
    }
  }
  return incoming;
}

Incoming ReadThesaurusFile(std::string_view bytes) {
  Incoming incoming;
  Gathered gathered(incoming);
  const tk::IniFile ini{std::string(bytes)};
  std::unordered_set<std::string> seen;
  for (const std::string& stored : KeywordsOfBytes(bytes)) {
    if (tk::IsBlank(stored) || !seen.insert(tk::FoldIniName(stored)).second) continue;
    for (const std::string& reply : SplitReplies(ini.Value(stored, kReplyKey)))
      if (!reply.empty()) gathered.Add(UnescapeKeyword(stored), reply);
  }
  return incoming;
}

MergePlan PlanMerge(const Thesaurus& thesaurus, const Incoming& incoming) {
  MergePlan plan;
  plan.skipped = incoming.skipped;
  for (const IncomingEntry& entry : incoming.entries) {
    const std::string stored = EscapeKeyword(entry.typedKeyword);
    const bool exists = thesaurus.Has(stored);
    std::vector<std::string> replies;
    if (exists)
      for (std::string& r : thesaurus.Replies(stored))
        if (!r.empty()) replies.push_back(std::move(r));
    std::unordered_set<std::string> present(replies.begin(), replies.end());
    size_t added = 0;
    for (const std::string& reply : entry.replies) {
      if (!present.insert(reply).second) {
        ++plan.duplicates;
        continue;
      }
      replies.push_back(reply);
      ++added;
    }
    if (added == 0) continue;
    plan.writes.push_back({entry.typedKeyword, std::move(replies)});
    if (exists) {
      ++plan.extendedKeywords;
      plan.addedReplies += added;
    } else {
      ++plan.newKeywords;
    }
  }
  return plan;
}

std::string MergeSummary(const MergePlan& plan) {
  char text[160];
  std::snprintf(text, sizeof text, "新增 %u 个关键词，为 %u 个关键词添加 %u 条回复，跳过 %u 条重复",
                static_cast<unsigned>(plan.newKeywords), static_cast<unsigned>(plan.extendedKeywords),
                static_cast<unsigned>(plan.addedReplies), static_cast<unsigned>(plan.duplicates));
  return text;
}

std::string SkippedList(const std::vector<SkippedText>& skipped, size_t shown) {
  std::string out;
  for (size_t i = 0; i < skipped.size() && i < shown; ++i)
    out += skipped[i].where + "：" + skipped[i].reason + "（" + skipped[i].text + "）\r\n";
  if (skipped.size() > shown) {
    char more[64];
    std::snprintf(more, sizeof more, "……另有 %u 条", static_cast<unsigned>(skipped.size() - shown));
    out += more;
  }
  return out;
}

}  // namespace app
