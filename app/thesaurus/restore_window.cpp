#include "app/thesaurus/restore_window.h"

#include <memory>
#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/restore.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/ui/dialogs.h"

namespace app {

namespace {

constexpr UINT kStopIcon = 16, kQuestion = 33;

struct Shown {
  std::vector<BackupInfo> backups;
  Thesaurus selected;  // the backup selected, read
};

const char* FailureText(RestoreFailure failure) {
  switch (failure) {
    case RestoreFailure::BackupUnreadable: return "无法读取这个备份。";
    case RestoreFailure::CannotBackUp: return "无法备份当前词库，未恢复。";
    case RestoreFailure::CannotWrite: return kThesaurusNotWritable;
    case RestoreFailure::None: break;
  }
  return "";
}

void ShowKeywords(tk::Form& form, Shown& shown);

// The backups afresh (a restore adds one); the backup of `selectPath` selected again.
void ShowBackups(tk::Form& form, Shown& shown, const std::wstring& selectPath = L"") {
  shown.backups = DescribeBackups(thesaurusPath);
  std::vector<std::string> rows;
  for (const BackupInfo& b : shown.backups)
    rows.push_back(b.when + "    " + std::to_string(b.entries) + " 个词条    " + SizeText(b.size));
  form.ClearList(kRestoreBackupList);
  form.AddItems(kRestoreBackupList, rows);
  form.ClearList(kRestoreKeywordList);
  shown.selected = Thesaurus();
  if (rows.empty()) form.SetText(kRestoreStatus, "还没有备份：删除词条、清空回复、导入和数据库编辑器保存之前会自动备份。");
  for (size_t i = 0; i < shown.backups.size(); ++i)
    if (!selectPath.empty() && shown.backups[i].path == selectPath) {
      form.SetSelection(kRestoreBackupList, static_cast<int>(i));
      ShowKeywords(form, shown);
    }
}

void ShowKeywords(tk::Form& form, Shown& shown) {
  const int row = form.Selection(kRestoreBackupList);
  form.ClearList(kRestoreKeywordList);
  if (row < 0 || static_cast<size_t>(row) >= shown.backups.size()) return;
  shown.selected.Load(shown.backups[static_cast<size_t>(row)].path);
  std::vector<std::string> rows;
  for (std::string_view k : shown.selected.Keywords()) {
    rows.emplace_back(k);
    if (!LoadedThesaurus().Has(k)) rows.back() += kMissingMark;
  }
  form.AddItems(kRestoreKeywordList, rows);
}

void RestoreWhole(tk::Form& form, Shown& shown) {
  const int row = form.Selection(kRestoreBackupList);
  if (row < 0 || static_cast<size_t>(row) >= shown.backups.size()) {
    tk::MessageBox("请先选择一个备份！", kStopIcon, "Error", form.Handle());
    return;
  }
  const BackupInfo backup = shown.backups[static_cast<size_t>(row)];
  if (tk::MessageBox("用 " + backup.when + " 的备份替换当前词库？当前词库会先备份。", kQuestion, "恢复备份",
                     form.Handle()) != tk::kOk)
    return;
  const RestoreFailure failure = RestoreBackup(thesaurusPath, backup.path);
  if (failure != RestoreFailure::None) {
    tk::MessageBox(FailureText(failure), kStopIcon, "Error", form.Handle());
    return;
  }
  ReloadKeywordList();
  ShowBackups(form, shown);
  form.SetText(kRestoreStatus, "已恢复 " + backup.when + " 的备份，原来的词库已备份。");
}

void RestoreOne(tk::Form& form, Shown& shown) {
  const int row = form.Selection(kRestoreKeywordList), backupRow = form.Selection(kRestoreBackupList);
  const KeywordRows& keywords = shown.selected.Keywords();
  if (row < 0 || static_cast<size_t>(row) >= keywords.size() || backupRow < 0) {
    tk::MessageBox("请先选择一个词条！", kStopIcon, "Error", form.Handle());
    return;
  }
  const std::string keyword(keywords[static_cast<size_t>(row)]);
  const std::wstring path = shown.backups[static_cast<size_t>(backupRow)].path;
  RowChange change;
  const RestoreFailure failure = RestoreEntry(LoadedThesaurus(), path, keyword, &change);
  ThesaurusChanged(MainWindow(), change);
  if (failure != RestoreFailure::None) {
    tk::MessageBox(FailureText(failure), kStopIcon, "Error", form.Handle());
    return;
  }
  ShowBackups(form, shown, path);
  form.SetSelection(kRestoreKeywordList, row);
  form.SetText(kRestoreStatus, "已恢复词条“" + UnescapeKeyword(keyword) + "”，原来的词库已备份。");
}

}  // namespace

void OpenRestoreWindow(tk::Form& main) {
  using tk::Event;
  using tk::Kind;
  auto shown = std::make_shared<Shown>();
  tk::FormLayout layout;
  layout.caption = "恢复备份";
  layout.width = 520;
  layout.height = 384;
  layout.controls = {
      {kRestoreBackupsLabel, Kind::Label, "备份（最新的在前）：", 12, 10, 250, 16},
      {kRestoreBackupList, Kind::ListBox, "", 12, 28, 250, 260},
      {kRestoreKeywordsLabel, Kind::Label, "所选备份中的关键词：", 272, 10, 226, 16},
      {kRestoreKeywordList, Kind::ListBox, "", 272, 28, 226, 260},
      {kRestoreStatus, Kind::Label, "", 12, 294, 486, 20},
      {kRestoreWholeButton, Kind::PushButton, "恢复整个备份", 12, 318, 110, 26},
      {kRestoreEntryButton, Kind::PushButton, "恢复所选词条", 272, 318, 110, 26},
      {kRestoreCloseButton, Kind::PushButton, "关闭", 418, 318, 80, 26},
  };
  layout.events = {
      {kRestoreBackupList, Event::Selected, [shown](tk::Form& f) { ShowKeywords(f, *shown); }},
      {kRestoreWholeButton, Event::Clicked, [shown](tk::Form& f) { RestoreWhole(f, *shown); }},
      {kRestoreEntryButton, Event::Clicked, [shown](tk::Form& f) { RestoreOne(f, *shown); }},
      {kRestoreCloseButton, Event::Clicked, [](tk::Form& f) { f.Close(); }},
  };
  layout.created = [shown](tk::Form& f) { ShowBackups(f, *shown); };
  tk::Form window(std::move(layout));
  window.Load(main.Handle(), true);
}

}  // namespace app
