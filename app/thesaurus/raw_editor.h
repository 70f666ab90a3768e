#pragma once
#include "toolkit/ui/form.h"

namespace app {

// Menu "数据库编辑器": the raw thesaurus editor, modal.
void OpenRawEditor(tk::Form& main);

// At start-up, before the thesaurus is read: what a process that ended mid-way left of the
// thesaurus's saves, its backups and the raw editor's working copy (see RemoveLeftovers).
void RemoveThesaurusLeftovers();

// Ids of the raw editor's controls.
enum RawEditorId : int { kEditorText = 400, kEditorSave, kEditorCancel, kEditorHelpLink };

}  // namespace app
