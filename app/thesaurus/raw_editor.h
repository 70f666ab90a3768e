#pragma once
#include "toolkit/ui/form.h"

namespace app {

// Menu "数据库编辑器": the raw thesaurus editor, modal.
void OpenRawEditor(tk::Form& main);

// Said when the text holds a character the thesaurus's code page cannot hold (it is selected).
inline constexpr char kUnsavableCharacter[] =
    "选中的字符无法存入词库（词库文件以 GBK 编码保存），词库未作修改。请删除或换掉它后再保存。";

// At start-up, before the thesaurus is read: what a process that ended mid-way left of the
// thesaurus's saves, its backups and the raw editor's working copy (see RemoveLeftovers).
void RemoveThesaurusLeftovers();

// Ids of the raw editor's controls.
enum RawEditorId : int { kEditorText = 400, kEditorSave, kEditorCancel, kEditorHelpLink };

}  // namespace app
