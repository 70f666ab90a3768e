#include "app/thesaurus/entry_editing.h"

#include <optional>
#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/foreign_encoding.h"
#include "app/thesaurus/keyword_view.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "app/thesaurus/type_ahead.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/ui/control_batch.h"
#include "toolkit/ui/dialogs.h"

namespace app {

namespace {

constexpr UINT kStopIcon = 16;
constexpr UINT kQuestionYesNo = 36;

// The replies of the reply list, row for row: the list box shows them, this holds them whole
// (a list box's text cannot be read back safely beyond some hundred bytes).
std::vector<std::string> shownReplies;

void ShowError(tk::Form& main, const char* text) { tk::MessageBox(text, kStopIcon, "Error", main.Handle()); }

// The entry last shown in the keyword box: its stored keyword and the text the box showed
// for it. A keyword whose bytes code page 936 cannot show comes back from the box as other
// bytes ("?"); while the box still holds what was shown, a save goes to the entry's own bytes.
struct ShownKeyword {
  std::string stored;
  std::wstring shown;
  bool valid = false;
};
ShownKeyword shownKeyword;

void ShowReplies(tk::Form& main, std::vector<std::string> replies) {
  main.ClearList(kReplyList);
  main.AddItems(kReplyList, replies);
  shownReplies = std::move(replies);
}

// What the keyword list shows (keyword_view.h): with a search text or a team thesaurus, the
// rows found; otherwise the personal thesaurus's rows one for one, changed row by row.
struct KeywordList {
  std::string search;
  bool composed = false;
  std::vector<ShownRow> rows;     // while composed
  std::vector<std::string> texts;  // while composed: the list's texts
  SearchIndex personalIndex, teamIndex;
  unsigned long personalVersion = 0, teamVersion = 0;
  bool personalIndexed = false, teamIndexed = false;
} list;

bool ShouldCompose() { return !list.search.empty() || !TeamThesaurus().Keywords().empty(); }

ShownRow RowAt(int row) {
  if (row < 0) return {false, static_cast<size_t>(-1)};
  if (!list.composed) return {false, static_cast<size_t>(row)};
  return static_cast<size_t>(row) < list.rows.size() ? list.rows[static_cast<size_t>(row)]
                                                       : ShownRow{false, static_cast<size_t>(-1)};
}

const Thesaurus& SourceOf(const ShownRow& r) { return r.team ? TeamThesaurus() : LoadedThesaurus(); }

// The stored keyword of a row of the keyword list.
std::string KeywordOfRow(int row) {
  const ShownRow r = RowAt(row);
  const KeywordRows& keywords = SourceOf(r).Keywords();
  return r.row < keywords.size() ? std::string(keywords[r.row]) : std::string();
}

void ShowKeywordChange(tk::Form& main, const RowChange& change) {
  if (change.None()) return;
  main.ReplaceItems(kKeywordList, static_cast<int>(change.first), static_cast<int>(change.removed), change.inserted);
}

void Reindex() {
  if (!list.personalIndexed || list.personalVersion != LoadedThesaurus().Version()) {
    IndexThesaurus(LoadedThesaurus(), list.personalIndex);
    list.personalVersion = LoadedThesaurus().Version();
    list.personalIndexed = true;
  }
  if (!list.teamIndexed || list.teamVersion != TeamThesaurus().Version()) {
    IndexThesaurus(TeamThesaurus(), list.teamIndex);
    list.teamVersion = TeamThesaurus().Version();
    list.teamIndexed = true;
  }
}

// The row now showing the entry of `source` (personal or team) named `keyword`; -1 for none.
int RowShowing(bool team, const std::string& keyword) {
  if (!list.composed) {
    if (team) return -1;
    const KeywordRows& keywords = LoadedThesaurus().Keywords();
    for (size_t i = 0; i < keywords.size(); ++i)
      if (keywords[i] == keyword) return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < list.rows.size(); ++i)
    if (list.rows[i].team == team && KeywordOfRow(static_cast<int>(i)) == keyword) return static_cast<int>(i);
  return -1;
}

// Shows the rows for the current search and thesauri; `change` is how the personal rows
// changed since the list was last shown (used while the list shows them one for one). With
// `keepSelection` the selected entry stays selected wherever it now is, when it is shown.
void RefreshKeywordList(tk::Form& main, const RowChange* change, bool keepSelection) {
  // The selected entry as the list shows it: the thesauri may have changed under the rows.
  const int selectedRow = main.Selection(kKeywordList);
  const bool selectedTeam = RowAt(selectedRow).team;
  std::string selectedKeyword;
  if (selectedRow >= 0 && list.composed && static_cast<size_t>(selectedRow) < list.texts.size()) {
    selectedKeyword = list.texts[static_cast<size_t>(selectedRow)];
    if (selectedTeam) selectedKeyword.resize(selectedKeyword.size() - (sizeof kTeamMark - 1));
  } else if (selectedRow >= 0) {
    selectedKeyword = change ? main.ItemText(kKeywordList, selectedRow) : KeywordOfRow(selectedRow);
  }
  auto reselect = [&] {
    if (!keepSelection || selectedRow < 0) return;
    const int row = RowShowing(selectedTeam, selectedKeyword);
    if (row >= 0) main.SetSelection(kKeywordList, row);
  };
  if (!ShouldCompose()) {
    if (list.composed) {
      main.ReplaceItems(kKeywordList, 0, main.Count(kKeywordList), LoadedThesaurus().Keywords());
      list.composed = false;
      list.rows.clear();
      list.texts.clear();
    } else if (change) {
      ShowKeywordChange(main, *change);
    }
    reselect();
    return;
  }
  // Only a search needs the index: a team thesaurus alone shows every row.
  std::vector<ShownRow> rows;
  if (list.search.empty()) {
    rows = AllRows(LoadedThesaurus().Keywords().size(), TeamThesaurus().Keywords().size());
  } else {
    Reindex();
    rows = ComposeRows(list.personalIndex, list.teamIndex, list.search);
  }
  std::vector<std::string> texts = ShownTexts(rows, LoadedThesaurus(), TeamThesaurus());
  // Rows shown one for one until now, and changed since: the list holds the rows before the
  // change, which the model no longer has; all of them give way.
  RowChange shown = list.composed ? DiffRows(list.texts, texts)
                    : !change      ? DiffRows(LoadedThesaurus().Keywords(), texts)
                                   : RowChange{0, static_cast<size_t>(main.Count(kKeywordList)), texts};
  ShowKeywordChange(main, shown);
  list.composed = true;
  list.rows = std::move(rows);
  list.texts = std::move(texts);
  reselect();
}

// The oldest backups beyond those kept go once the change a backup preceded is shown.
void PruneOnceShown(tk::Form& main) {
  main.Post([path = thesaurusPath] { PruneBackups(path); });
}

// A change that replaces or removes stored replies is preceded by a backup; without one the
// change is not made.
bool BackedUp(tk::Form& main, const char* refusal) {
  if (BackUpThesaurus(thesaurusPath, nullptr, nullptr, Pruning::ByCaller)) {
    PruneOnceShown(main);
    return true;
  }
  ShowError(main, refusal);
  return false;
}

}  // namespace

int KeywordTypedAhead(tk::Form&, int, const std::string& typed, int current) {
  static TypeAhead typeAhead;
  std::string character = typed.size() == 1 ? CharacterOfByte(typeAhead, static_cast<unsigned char>(typed[0])) : typed;
  if (character.empty()) return -1;  // the lead byte of a character: its trail comes next
  if (list.composed) return TypeAheadRow(typeAhead, character, GetTickCount(), current, list.texts);
  return TypeAheadRow(typeAhead, character, GetTickCount(), current, LoadedThesaurus().Keywords());
}

namespace {

// A thesaurus in UTF-8 (saved by Notepad, say): the user is told and may have it converted
// to code page 936, after a backup; declined, it stays as it is and is only read.
void OfferConversion(tk::Form& main) {
  Thesaurus& thesaurus = LoadedThesaurus();
  std::string bytes;
  if (!thesaurus.ForeignEncoding() || !tk::ReadExistingFile(thesaurus.Path(), &bytes) || !IsForeignUtf8(bytes)) return;
  const Conversion936 converted = ConvertUtf8To936(bytes);
  std::string question = kConversionQuestion;
  if (!converted.leftOut.empty()) question += kLeftOutIntro + CharacterCodes(converted.leftOut, 20);
  question += kConversionDeclined;
  if (tk::MessageBox(question, kQuestionYesNo, "询问", main.Handle()) != tk::kYes) return;
  std::string now;
  if (!tk::ReadExistingFile(thesaurus.Path(), &now) || now != bytes) {
    // Another program changed it while the user was asked: ask about the file as it is.
    thesaurus.Load(thesaurus.Path());
    OfferConversion(main);
    return;
  }
  if (!BackUpThesaurus(thesaurus.Path())) {
    ShowError(main, "无法备份词库，词库未转换，本次以只读方式打开。");
    return;
  }
  if (!tk::SaveFileAtomically(thesaurus.Path(), converted.bytes)) {
    ShowError(main, "无法写入转换后的词库，词库未作修改，本次以只读方式打开。");
    return;
  }
  thesaurus.Load(thesaurus.Path());
}

}  // namespace

void ShowLoadedKeywordList(const ConvertedKeywords* converted) {
  tk::Form& main = MainWindow();
  OfferConversion(main);
  main.ClearList(kKeywordList);
  list.composed = false;
  // A conversion on disk reloaded the thesaurus: its rows are converted here.
  if (converted && converted->version == LoadedThesaurus().Version() &&
      converted->rows.size() == LoadedThesaurus().Keywords().size())
    main.AddItems(kKeywordList, converted->rows);
  else
    main.AddItems(kKeywordList, LoadedThesaurus().Keywords());
  if (ShouldCompose()) RefreshKeywordList(main, nullptr, false);
}

void LoadKeywordList() {
  LoadedThesaurus().Load(thesaurusPath);
  ShowLoadedKeywordList();
}

void ReloadKeywordList() {
  tk::Form& main = MainWindow();
  const std::vector<std::string> before = CopyRows(LoadedThesaurus().Keywords());
  LoadedThesaurus().Load(thesaurusPath);
  RowChange change = DiffRows(before, LoadedThesaurus().Keywords());
  RefreshKeywordList(main, &change, false);
  main.SetSelection(kKeywordList, -1);  // as after a rebuild
}

void SearchChanged(tk::Form& main) {
  std::string text = main.Text(kSearchBox);
  if (text == list.search) return;
  list.search = std::move(text);
  RefreshKeywordList(main, nullptr, true);
}

void TeamThesaurusChanged(tk::Form& main) { RefreshKeywordList(main, nullptr, true); }

void ThesaurusChanged(tk::Form& main, const RowChange& change) {
  tk::ChangeControls(main, {kKeywordList}, [&] { RefreshKeywordList(main, &change, true); });
}

bool SearchKeys(tk::Form& main, int focused, UINT key, bool ctrl) {
  if (ctrl && key == 'F') {
    main.Focus(kSearchBox);
    return true;
  }
  if (key == VK_ESCAPE && focused == kSearchBox) {
    main.SetText(kSearchBox, "");  // its change event shows the whole list again
    return true;
  }
  return false;
}

std::vector<std::string> ShownEntriesForExport(bool* filtered) {
  *filtered = list.composed && !list.search.empty();
  std::vector<std::string> keywords;
  const KeywordRows& rows = LoadedThesaurus().Keywords();
  if (!*filtered) return CopyRows(rows);
  for (const ShownRow& r : list.rows)
    if (!r.team && r.row < rows.size()) keywords.emplace_back(rows[r.row]);
  return keywords;
}

const std::string* ShownReply(int row) {
  return row >= 0 && static_cast<size_t>(row) < shownReplies.size() ? &shownReplies[static_cast<size_t>(row)] : nullptr;
}

void ShowEntry(tk::Form& main) {
  int row = main.Selection(kKeywordList);
  // Both boxes change and are drawn once: each change of a box's text or rows would redraw
  // its scroll bar at once.
  tk::ChangeControls(main, {kKeywordBox, kReplyList}, [&] {
    if (row < 0) {
      ShowReplies(main, {});
      return;
    }
    std::string stored = KeywordOfRow(row);
    main.SetText(kKeywordBox, UnescapeKeyword(stored));
    shownKeyword = {stored, main.WideText(kKeywordBox), true};
    ShowReplies(main, SourceOf(RowAt(row)).Replies(stored));
  });
}

void AddReply(tk::Form& main) {
  std::string typed;
  tk::InputBox(main.Handle(), "请输入您欲加入的内容：", "新建回答", "", typed);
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
  tk::InputBox(main.Handle(), "请编辑您欲修改的内容", "编辑回复内容", *reply, typed);
  if (typed.empty()) return;
  main.SetItemText(kReplyList, row, typed);
  shownReplies[static_cast<size_t>(row)] = typed;
}

void ClearReplies(tk::Form& main) {
  // A thesaurus that is only read (UTF-8, not converted) can lose nothing by a clear: no backup.
  if (!shownReplies.empty() && !LoadedThesaurus().ForeignEncoding() && !BackedUp(main, "无法备份词库，回复未清空。")) return;
  ShowReplies(main, {});
}

void SaveEntryClicked(tk::Form& main) {
  const std::wstring typed = main.WideText(kKeywordBox);
  if (typed.empty()) {
    ShowError(main, "关键词不能为空！");
    return;
  }
  std::string keyword;
  if (shownKeyword.valid && typed == shownKeyword.shown) {
    keyword = UnescapeKeyword(shownKeyword.stored);  // the shown entry, under its own bytes
  } else if (!ExactlyIn936(typed, &keyword)) {
    ShowError(main, kKeywordNotIn936);
    return;
  }
  if (shownReplies.empty()) {
    ShowError(main, "回复语不能为空！");
    return;
  }
  // The window shows the save done while the disk writes it, where the list shows the rows
  // one for one; should the save then fail, what the user typed and chose comes back.
  const std::vector<std::string> replies = shownReplies;
  const ShownKeyword keywordBefore = shownKeyword;
  const int selectedBefore = main.Selection(kKeywordList);
  bool shownSaved = false;
  RowChange expected;
  auto showSaved = [&](const RowChange& rows) {
    shownSaved = true;
    expected = rows;
    shownKeyword.valid = false;
    tk::ChangeControls(main, {kKeywordList, kKeywordBox, kReplyList}, [&] {
      RefreshKeywordList(main, &rows, false);
      main.SetSelection(kKeywordList, -1);
      main.SetText(kKeywordBox, "");
      ShowReplies(main, {});
    });
    // Painted now, in the time the disk takes, rather than after it.
    UpdateWindow(main.Handle());
  };
  RowChange change;
  tk::SaveResult saved =
      LoadedThesaurus().SaveEntry(keyword, replies, &change, ShouldCompose() ? Thesaurus::Meanwhile() : showSaved);
  if (!saved) {
    // Nothing was written: keep what the user typed so that it can be saved again. Rows
    // another program changed show all the same.
    if (shownSaved) {
      tk::ChangeControls(main, {kKeywordList, kKeywordBox, kReplyList}, [&] {
        // The row selected before, where the expected rows put it (gone when it was changed).
        int row = selectedBefore;
        if (row >= static_cast<int>(expected.first + expected.removed))
          row += static_cast<int>(expected.inserted.size()) - static_cast<int>(expected.removed);
        else if (row >= static_cast<int>(expected.first))
          row = -1;
        main.SetSelection(kKeywordList, row);
        RefreshKeywordList(main, &change, true);
        SetWindowTextW(main.Item(kKeywordBox), typed.c_str());
        ShowReplies(main, replies);
      });
      shownKeyword = keywordBefore;
    } else {
      RefreshKeywordList(main, &change, true);
    }
    ShowError(main, saved.failure == tk::SaveFailure::LineBreak       ? "关键词或回复中含有单独的换行符，无法保存。"
                    : saved.failure == tk::SaveFailure::OtherEncoding ? kForeignThesaurusReadOnly
                                                                      : kThesaurusNotWritable);
    return;
  }
  if (shownSaved) {
    // Rows another program wrote meanwhile, taken in by the save.
    if (!change.None()) tk::ChangeControls(main, {kKeywordList}, [&] { RefreshKeywordList(main, &change, false); });
    return;
  }
  showSaved(change);
}

void DeleteEntryClicked(tk::Form& main) {
  int row = main.Selection(kKeywordList);
  if (row < 0) {
    ShowError(main, "请先选择一个项目！");
    return;
  }
  if (RowAt(row).team) {
    ShowError(main, kTeamEntryReadOnly);
    return;
  }
  if (tk::MessageBox("您确定要删除此词条吗？", 33, "询问", main.Handle()) == tk::kCancel) return;
  if (LoadedThesaurus().ForeignEncoding()) {
    ShowError(main, kForeignThesaurusReadOnly);
    return;
  }
  // The backup is made first and read the file: the delete compares those bytes with the model.
  // Where the list shows the rows one for one, the window shows the entry gone while the backup
  // and the file are written, and shows it again should either fail.
  const std::string keyword = KeywordOfRow(row);
  const Thesaurus::BackUp backUp = [path = thesaurusPath](std::optional<std::string>* copied) {
    return BackUpThesaurus(path, nullptr, copied, Pruning::ByCaller);
  };
  bool shownDeleted = false;
  auto showDeleted = [&](const RowChange& rows) {
    shownDeleted = true;
    tk::ChangeControls(main, {kKeywordList}, [&] { RefreshKeywordList(main, &rows, false); });
    UpdateWindow(main.Handle());  // painted now, in the time the disk takes
  };
  RowChange change;
  const tk::SaveResult deleted =
      LoadedThesaurus().DeleteEntry(keyword, &change, backUp, ShouldCompose() ? Thesaurus::Meanwhile() : showDeleted);
  if (deleted.failure != tk::SaveFailure::BackUp) PruneOnceShown(main);
  // Not deleted after all: the entry is selected again where it now is.
  const bool reselect = !deleted && shownDeleted;
  if (!change.None() || reselect)
    tk::ChangeControls(main, {kKeywordList}, [&] {
      RefreshKeywordList(main, &change, false);
      if (reselect) main.SetSelection(kKeywordList, RowShowing(false, keyword));
    });
  if (!deleted)
    ShowError(main, deleted.failure == tk::SaveFailure::BackUp          ? "无法备份词库，词条未删除。"
                    : deleted.failure == tk::SaveFailure::OtherEncoding ? kForeignThesaurusReadOnly
                                                                        : "无法删除词条，请检查词库文件是否存在且可写。");
}

}  // namespace app
