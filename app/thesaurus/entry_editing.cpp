#include "app/thesaurus/entry_editing.h"

#include <string>
#include <vector>

#include "app/program/main_window.h"
#include "app/program/program.h"
#include "app/thesaurus/store.h"
#include "toolkit/dialogs.h"

namespace app {

namespace {

constexpr UINT kStopIcon = 16;

void ShowError(tk::Form& main, const char* text) { tk::MessageBox(text, kStopIcon, "Error", main.Handle()); }

std::vector<std::string> AllItems(tk::Form& form, int list) {
  std::vector<std::string> items;
  int count = form.Count(list);
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) items.push_back(form.ItemText(list, i));
  return items;
}

}  // namespace

void LoadKeywordList() {
  tk::Form& main = MainWindow();
  main.ClearList(kKeywordList);
  main.AddItems(kKeywordList, ReadKeywordList(thesaurusPath));
}

void ShowEntry(tk::Form& main) {
  main.ClearList(kReplyList);
  int row = main.Selection(kKeywordList);
  if (row < 0) return;
  std::string stored = main.ItemText(kKeywordList, row);
  main.SetText(kKeywordBox, UnescapeKeyword(stored));
  main.AddItems(kReplyList, ReadReplies(thesaurusPath, stored));
}

void AddReply(tk::Form& main) {
  std::string typed;
  tk::InputBox("请输入您欲加入的内容：", "新建回答", "", typed);
  if (!typed.empty()) main.AddItem(kReplyList, typed);
}

void DeleteReply(tk::Form& main) {
  int row = main.Selection(kReplyList);
  if (row < 0) {
    ShowError(main, "请先选择一个项目！");
    return;
  }
  main.DeleteItem(kReplyList, row);
}

void EditReply(tk::Form& main) {
  int row = main.Selection(kReplyList);
  if (row < 0) {
    tk::MessageBox("请先选择一个项目！", kStopIcon, "Error", nullptr);  // this one has no owner
    return;
  }
  std::string typed;
  tk::InputBox("请编辑您欲修改的内容", "编辑回复内容", main.ItemText(kReplyList, row), typed);
  if (!typed.empty()) main.SetItemText(kReplyList, row, typed);
}

void ClearReplies(tk::Form& main) { main.ClearList(kReplyList); }

void SaveEntryClicked(tk::Form& main) {
  std::string keyword = main.Text(kKeywordBox);
  if (keyword.empty()) {
    ShowError(main, "关键词不能为空！");
    return;
  }
  if (main.Count(kReplyList) == 0) {
    ShowError(main, "回复语不能为空！");
    return;
  }
  if (!SaveEntry(thesaurusPath, keyword, AllItems(main, kReplyList))) {
    // Nothing was written: keep what the user typed so that it can be saved again.
    ShowError(main, "无法保存词条，请检查词库文件是否存在且可写。");
    return;
  }
  LoadKeywordList();
  main.SetText(kKeywordBox, "");
  main.ClearList(kReplyList);
}

void DeleteEntryClicked(tk::Form& main) {
  int row = main.Selection(kKeywordList);
  if (row < 0) {
    ShowError(main, "请先选择一个项目！");
    return;
  }
  if (tk::MessageBox("您确定要删除此词条吗？", 33, "询问", main.Handle()) == tk::kCancel) return;
  if (!DeleteEntry(thesaurusPath, main.ItemText(kKeywordList, row))) {
    ShowError(main, "无法删除词条，请检查词库文件是否存在且可写。");
    return;
  }
  main.DeleteItem(kKeywordList, row);
}

}  // namespace app
