#include "app/thesaurus/exchange_window.h"

#include <string>
#include <vector>

#include "app/program/program.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/exchange.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/dialogs.h"

namespace app {

namespace {

constexpr UINT kInfoIcon = 64, kStopIcon = 16, kQuestion = 33;
constexpr size_t kSkippedShown = 15;

void Tell(tk::Form& main, const std::string& text, UINT icon) { tk::MessageBox(text, icon, "Repliqo", main.Handle()); }

// Exports the entries the list shows (all of them without a search) as the chosen file.
void Export(tk::Form& main, bool csv) {
  bool filtered = false;
  const std::vector<std::string> keywords = ShownEntriesForExport(&filtered);
  std::wstring path;
  const std::string title = filtered ? "导出搜索到的词条" : "导出全部词条";
  if (!tk::ChooseFile(main.Handle(), true, title,
                      csv ? "CSV 文件 (*.csv)|*.csv|所有文件|*.*|" : "词库文件 (*.db)|*.db|所有文件|*.*|",
                      csv ? "csv" : "db", csv ? L"Thesaurus.csv" : L"Thesaurus-export.db", &path))
    return;
  const Thesaurus& thesaurus = LoadedThesaurus();
  // The whole thesaurus as a thesaurus file is its own bytes, every key kept.
  const std::string bytes = csv ? ExportCsv(thesaurus, keywords)
                                : filtered ? ExportThesaurusFile(thesaurus, keywords) : thesaurus.Bytes();
  if (tk::WriteFileDurably(path, bytes) != ERROR_SUCCESS) {
    Tell(main, "无法写入所选的文件，词条未导出。", kStopIcon);
    return;
  }
  Tell(main, "已导出 " + std::to_string(keywords.size()) + " 个词条。", kInfoIcon);
}

bool EndsWithCsv(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring end = path.substr(path.size() - 4);
  for (wchar_t& c : end) c = static_cast<wchar_t>(towlower(c));
  return end == L".csv";
}

}  // namespace

void ExportCsvClicked(tk::Form& main) { Export(main, true); }
void ExportThesaurusClicked(tk::Form& main) { Export(main, false); }

void ImportClicked(tk::Form& main) {
  std::wstring path;
  if (!tk::ChooseFile(main.Handle(), false, "导入词条",
                      "CSV 或词库文件 (*.csv;*.db;*.ini)|*.csv;*.db;*.ini|所有文件|*.*|", "", L"", &path))
    return;
  std::string bytes;
  if (!tk::ReadExistingFile(path, &bytes)) {
    Tell(main, "无法读取所选的文件。", kStopIcon);
    return;
  }
  Thesaurus& thesaurus = LoadedThesaurus();
  const MergePlan plan = PlanMerge(thesaurus, EndsWithCsv(path) ? ReadCsv(bytes) : ReadThesaurusFile(bytes));
  std::string text = MergeSummary(plan) + "。";
  if (!plan.skipped.empty())
    text += "\r\n\r\n以下 " + std::to_string(plan.skipped.size()) + " 条内容无法存入词库，将被跳过：\r\n" +
            SkippedList(plan.skipped, kSkippedShown);
  if (plan.writes.empty()) {
    Tell(main, text + "\r\n\r\n没有需要导入的内容。", kInfoIcon);
    return;
  }
  if (tk::MessageBox(text + "\r\n\r\n是否导入？导入前会先备份词库。", kQuestion, "导入词条", main.Handle()) != tk::kOk) return;
  if (!BackUpThesaurus(thesaurusPath)) {
    Tell(main, "无法备份词库，词条未导入。", kStopIcon);
    return;
  }
  RowChange change;
  const tk::SaveResult saved = thesaurus.SaveEntries(plan.writes, &change);
  ThesaurusChanged(main, change);
  if (!saved) Tell(main, kThesaurusNotWritable, kStopIcon);
}

}  // namespace app
