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

// What the raw editor says when its working copy cannot be made whole on a full disk (at
// opening, at saving), and the question when another program changed the thesaurus while
// the editor was open (Yes overwrites, No reloads into the editor, Cancel goes back).
inline constexpr char kOpenDiskFull[] = "磁盘空间不足，无法建立词库的工作副本，数据库编辑器未打开。";
inline constexpr char kSaveDiskFull[] = "磁盘空间不足，无法写入词库的工作副本，词库未作修改。";
inline constexpr char kBackupDiskFull[] = "磁盘空间不足，无法备份词库，词库未作修改。";
inline constexpr char kChangedMeanwhile[] =
    "词库文件在数据库编辑器打开之后已被其他程序修改。\r\n\r\n"
    "是：用编辑器中的内容覆盖词库文件（其他程序的修改会先备份）\r\n"
    "否：重新载入词库文件（放弃编辑器中的修改）\r\n"
    "取消：返回编辑器，不作任何修改";

// Ids of the raw editor's controls.
enum RawEditorId : int { kEditorText = 400, kEditorSave, kEditorCancel, kEditorHelpLink };

}  // namespace app
