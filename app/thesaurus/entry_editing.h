#pragma once
// Editing one thesaurus entry on the main window, and the keyword list.
#include <string>
#include <vector>

#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/form.h"

namespace app {

// What the user is told when the thesaurus cannot be written (read-only, locked, missing folder).
inline constexpr char kThesaurusNotWritable[] = "无法保存词条，请检查词库文件是否存在且可写。";
// A UTF-8 thesaurus the user chose not to convert: it is shown, never written.
inline constexpr char kForeignThesaurusReadOnly[] =
    "词库文件是 UTF-8 编码，本次以只读方式打开，不能修改。\r\n要修改词库，请重新启动程序并同意将它转换为 GBK 编码。";

// The question at start-up about a UTF-8 thesaurus; the characters code page 936 cannot hold
// are named between the two parts (kLeftOutIntro, then their codes).
inline constexpr char kConversionQuestion[] =
    "词库文件是 UTF-8 编码（例如由记事本保存），而本程序以 GBK 编码读写词库。\r\n\r\n"
    "是否将词库转换为 GBK 编码？转换前会先备份原文件。";
inline constexpr char kLeftOutIntro[] = "\r\n\r\n以下字符 GBK 无法表示，转换后的词库中将不含它们（备份中仍保留）：\r\n";
inline constexpr char kConversionDeclined[] = "\r\n\r\n选择“否”将以只读方式打开词库，不作任何修改。";
// A typed keyword with a character code page 936 cannot hold (it would be saved as "?").
inline constexpr char kKeywordNotIn936[] = "关键词中含有 GBK 无法表示的字符，无法保存。";

// The keyword rows converted for the list beside the window's making, with the version of the
// thesaurus they were taken from.
struct ConvertedKeywords {
  tk::WideTexts rows;
  unsigned long version = 0;
};
// Fills the main window's keyword list from the thesaurus already read into memory
// (LoadedThesaurus(), loaded from thesaurusPath, which start-up does while the window is being
// made); a thesaurus in UTF-8 is first offered its conversion. `converted`, when given and
// taken from the thesaurus as it then stands, spares the list the conversion of every row.
void ShowLoadedKeywordList(const ConvertedKeywords* converted = nullptr);
// Reads the thesaurus file into memory and then fills the keyword list from it, on this thread.
void LoadKeywordList();
// Reads the thesaurus file again (after the raw editor replaced it) and changes only the rows
// of the keyword list that differ.
void ReloadKeywordList();
// What the user is told when a team entry is to be deleted.
inline constexpr char kTeamEntryReadOnly[] = "这是团队词库的词条，只能发送，不能删除。";

// The search box changed: the keyword list shows the entries whose keyword or any reply holds
// its text (all of them for an empty box), the selected entry kept where it is still shown.
void SearchChanged(tk::Form& main);
// Ctrl+F goes to the search box, Esc in it empties it; true when the key was taken.
bool SearchKeys(tk::Form& main, int focused, UINT key, bool ctrl);
// The team thesaurus (TeamThesaurus()) was loaded afresh: its rows follow the personal ones.
void TeamThesaurusChanged(tk::Form& main);
// The program's thesaurus changed by `change` (an import, a restored entry): the list follows.
void ThesaurusChanged(tk::Form& main, const RowChange& change);
// The stored keywords of the personal entries the list shows; *filtered tells whether a
// search narrows it (otherwise these are all the entries).
std::vector<std::string> ShownEntriesForExport(bool* filtered);
// Typing in the keyword list: the row of the next keyword that begins with the typed text.
int KeywordTypedAhead(tk::Form& main, int id, const std::string& typed, int current);
// The whole text of a row of the reply list; null for no such row.
const std::string* ShownReply(int row);

void ShowEntry(tk::Form& main);           // keyword list: item selected
void AddReply(tk::Form& main);            // "添加" (reply)
void DeleteReply(tk::Form& main);         // "删除" (reply)
void EditReply(tk::Form& main);           // "编辑"
void ClearReplies(tk::Form& main);        // "清空"
void SaveEntryClicked(tk::Form& main);    // "添加" (entry)
void DeleteEntryClicked(tk::Form& main);  // "删除" (entry)

}  // namespace app
