#include "app/thesaurus/entry_editing.h"

#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "app/thesaurus/type_ahead.h"
#include "toolkit/ui/control_batch.h"
#include "toolkit/ui/dialogs.h"

namespace app {

namespace {

constexpr UINT kStopIcon = 16;

// The replies of the reply list, row for row: the list box shows them, this holds them whole
// (a list box's text cannot be read back safely beyond some hundred bytes).
std::vector<std::string> shownReplies;

void ShowError(tk::Form& main, const char* text) { tk::MessageBox(text, kStopIcon, "Error", main.Handle()); }

void ShowReplies(tk::Form& main, std::vector<std::string> replies) {
  main.ClearList(kReplyList);
  main.AddItems(kReplyList, replies);
  shownReplies = std::move(replies);
}

// The stored keyword of a row of the keyword list (the list shows the model's rows).
std::string KeywordOfRow(int row) {
  const std::vector<std::string>& keywords = LoadedThesaurus().Keywords();
  return row >= 0 && static_cast<size_t>(row) < keywords.size() ? keywords[static_cast<size_t>(row)] : std::string();
}

void ShowKeywordChange(tk::Form& main, const RowChange& change) {
  if (change.None()) return;
  main.ReplaceItems(kKeywordList, static_cast<int>(change.first), static_cast<int>(change.removed), change.inserted);
}

// A change that replaces or removes stored replies is preceded by a backup; without one the
// change is not made.
bool BackedUp(tk::Form& main, const char* refusal) {
  if (BackUpThesaurus(thesaurusPath)) return true;
  ShowError(main, refusal);
  return false;
}

}  // namespace

int KeywordTypedAhead(tk::Form&, int, const std::string& typed, int current) {
  static TypeAhead typeAhead;
  std::string character = typed.size() == 1 ? CharacterOfByte(typeAhead, static_cast<unsigned char>(typed[0])) : typed;
  if (character.empty()) return -1;  // the lead byte of a character: its trail comes next
  return TypeAheadRow(typeAhead, character, GetTickCount(), current, LoadedThesaurus().Keywords());
}

void LoadKeywordList() {
  tk::Form& main = MainWindow();
  LoadedThesaurus().Load(thesaurusPath);
  main.ClearList(kKeywordList);
  main.AddItems(kKeywordList, LoadedThesaurus().Keywords());
}

void ReloadKeywordList() {
  tk::Form& main = MainWindow();
  std::vector<std::string> before = LoadedThesaurus().Keywords();
  LoadedThesaurus().Load(thesaurusPath);
  ShowKeywordChange(main, DiffRows(before, LoadedThesaurus().Keywords()));
  main.SetSelection(kKeywordList, -1);  // as after a rebuild
}

const std::string* ShownReply(int row) {
  return row >= 0 && static_cast<size_t>(row) < shownReplies.size() ? &shownReplies[static_cast<size_t>(row)] : nullptr;
}

void ShowEntry(tk::Form& main) {
  int row = main.Selection(kKeywordList);
  if (row < 0) {
    ShowReplies(main, {});
    return;
  }
  std::string stored = KeywordOfRow(row);
  main.SetText(kKeywordBox, UnescapeKeyword(stored));
  ShowReplies(main, LoadedThesaurus().Replies(stored));
}

void AddReply(tk::Form& main) {
  std::string typed;
  tk::InputBox("请输入您欲加入的内容：", "新建回答", "", typed);
  if (typed.empty()) return;
  main.AddItem(kReplyList, typed);
  shownReplies.push_back(typed);
}

void DeleteReply(tk::Form& main) {
  int row = main.Selection(kReplyList);
  if (!ShownReply(row)) {
    ShowError(main, "请先选择一个项目！");
    return;
  }
  main.DeleteItem(kReplyList, row);
  shownReplies.erase(shownReplies.begin() + row);
}

void EditReply(tk::Form& main) {
  int row = main.Selection(kReplyList);
  const std::string* reply = ShownReply(row);
  if (!reply) {
    tk::MessageBox("请先选择一个项目！", kStopIcon, "Error", nullptr);  // this one has no owner
    return;
  }
  std::string typed;
  tk::InputBox("请编辑您欲修改的内容", "编辑回复内容", *reply, typed);
  if (typed.empty()) return;
  main.SetItemText(kReplyList, row, typed);
  shownReplies[static_cast<size_t>(row)] = typed;
}

void ClearReplies(tk::Form& main) {
  if (!shownReplies.empty() && !BackedUp(main, "无法备份词库，回复未清空。")) return;
  ShowReplies(main, {});
}

void SaveEntryClicked(tk::Form& main) {
  std::string keyword = main.Text(kKeywordBox);
  if (keyword.empty()) {
    ShowError(main, "关键词不能为空！");
    return;
  }
  if (shownReplies.empty()) {
    ShowError(main, "回复语不能为空！");
    return;
  }
  RowChange change;
  tk::SaveResult saved = LoadedThesaurus().SaveEntry(keyword, shownReplies, &change);
  if (!saved) {
    // Nothing was written: keep what the user typed so that it can be saved again. Rows
    // another program changed show all the same.
    ShowKeywordChange(main, change);
    ShowError(main, saved.failure == tk::SaveFailure::LineBreak ? "关键词或回复中含有单独的换行符，无法保存。"
                                                               : kThesaurusNotWritable);
    return;
  }
  tk::ChangeControls(main, {kKeywordList, kKeywordBox, kReplyList}, [&] {
    ShowKeywordChange(main, change);
    main.SetSelection(kKeywordList, -1);
    main.SetText(kKeywordBox, "");
    ShowReplies(main, {});
  });
}

void DeleteEntryClicked(tk::Form& main) {
  int row = main.Selection(kKeywordList);
  if (row < 0) {
    ShowError(main, "请先选择一个项目！");
    return;
  }
  if (tk::MessageBox("您确定要删除此词条吗？", 33, "询问", main.Handle()) == tk::kCancel) return;
  if (!BackedUp(main, "无法备份词库，词条未删除。")) return;
  RowChange change;
  const bool deleted = static_cast<bool>(LoadedThesaurus().DeleteEntry(KeywordOfRow(row), &change));
  tk::ChangeControls(main, {kKeywordList}, [&] { ShowKeywordChange(main, change); });
  if (!deleted) ShowError(main, "无法删除词条，请检查词库文件是否存在且可写。");
}

}  // namespace app
