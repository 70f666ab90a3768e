#pragma once
#include "toolkit/ui/form.h"

namespace app {

// Menu "数据库编辑器": the raw thesaurus editor, modal.
void OpenRawEditor(tk::Form& main);

// Ids of the raw editor's controls.
enum RawEditorId : int { kEditorText = 400, kEditorSave, kEditorCancel, kEditorHelpLink };

}  // namespace app
