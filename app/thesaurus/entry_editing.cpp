#include "app/thesaurus/entry_editing.h"

#include <string>
#include <vector>

#include "app/shell/main_window.h"
#include "app/shell/program.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "app/thesaurus/type_ahead.h"
#include "toolkit/dialogs.h"

#include <commctrl.h>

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

// The keyword list selects as the user types (characters from the IME too) and shows the
// selected entry as a click would.
LRESULT CALLBACK KeywordListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
  static TypeAhead typeAhead;
  try {
    if ((message == WM_CHAR || message == WM_IME_CHAR) && wParam >= 0x20) {
      std::string character;
      if (IsWindowUnicode(list)) {
        wchar_t wide = static_cast<wchar_t>(wParam);
        char bytes[4];
        int n = WideCharToMultiByte(936, 0, &wide, 1, bytes, sizeof bytes, nullptr, nullptr);
        character.assign(bytes, n > 0 ? static_cast<size_t>(n) : 0u);
      } else if (message == WM_IME_CHAR && wParam > 0xFF) {
        character = {static_cast<char>(wParam >> 8), static_cast<char>(wParam & 0xFF)};
      } else {
        character = CharacterOfByte(typeAhead, static_cast<unsigned char>(wParam));
        if (character.empty()) return 0;  // the lead byte of a character: its trail comes next
      }
      int current = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
      int row = TypeAheadRow(typeAhead, character, GetTickCount(), current, LoadedThesaurus().Keywords());
      if (row >= 0 && row != current) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
      }
      return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, KeywordListProc, id);
  } catch (...) {
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void EnableKeywordTypeAhead(tk::Form& main) { SetWindowSubclass(main.Item(kKeywordList), KeywordListProc, 1, 0); }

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
  if (!BackedUp(main, "无法备份词库，回复未清空。")) return;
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
  if (!LoadedThesaurus().SaveEntry(keyword, shownReplies, &change)) {
    // Nothing was written: keep what the user typed so that it can be saved again.
    ShowError(main, kThesaurusNotWritable);
    return;
  }
  ShowKeywordChange(main, change);
  main.SetSelection(kKeywordList, -1);
  main.SetText(kKeywordBox, "");
  ShowReplies(main, {});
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
  if (!LoadedThesaurus().DeleteEntry(KeywordOfRow(row), &change)) {
    ShowError(main, "无法删除词条，请检查词库文件是否存在且可写。");
    return;
  }
  ShowKeywordChange(main, change);
}

}  // namespace app
