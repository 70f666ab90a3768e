#include "app/thesaurus/entry_editing.h"

namespace app {

void LoadKeywordList() {}
void ShowEntry(tk::Form&) {}
void AddReply(tk::Form&) {}
void DeleteReply(tk::Form&) {}
void EditReply(tk::Form&) {}
void ClearReplies(tk::Form&) {}
void SaveEntryClicked(tk::Form&) {}
void DeleteEntryClicked(tk::Form&) {}

}  // namespace app
