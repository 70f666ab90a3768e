#include "app/thesaurus/raw_editor.h"

#include "app/info/about_help.h"
#include "app/program/locations.h"
#include "app/program/program.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/store.h"
#include "toolkit/dialogs.h"
#include "toolkit/files.h"
#include "toolkit/wait_pumped.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

// The raw editor always works on the thesaurus of the shipped configuration.
std::string ThesaurusFile() { return UserFile("data\\Thesaurus.db"); }
std::string WorkingCopy() { return UserFile("data\\Thesaurus.ini"); }

void EditorCreated(tk::Form& editor) {
  editor.SetCursor(0, windowCursor);
  for (int id : {kEditorText, kEditorHelpLink, kEditorSave, kEditorCancel}) editor.SetCursor(id, controlCursor);
  editorWorkPath = WorkingCopy();
  editor.SetText(kEditorText, tk::BytesToText(tk::ReadWholeFile(WorkingCopy())));
}

// The working copy takes the thesaurus's place in one step, so that a failure at any moment
// leaves either the old or the new thesaurus whole; on failure the editor stays open with
// the user's text.
void SaveClicked(tk::Form& editor) {
  tk::DeleteFileAt(editorWorkPath);
  if (!WriteWorkingCopy(WorkingCopy(), editor.Text(kEditorText))) {
    tk::MessageBox("无法写入词库的工作副本，词库未作修改。", 16, "Error", editor.Handle());
    return;
  }
  tk::WaitPumped(100, 1, 0);
  tk::WaitPumped(100, 1, 0);
  if (!ReplaceThesaurusFile(editorWorkPath, ThesaurusFile())) {
    tk::MessageBox("无法替换词库文件，词库未作修改。", 16, "Error", editor.Handle());
    return;
  }
  tk::WaitPumped(100, 1, 0);
  LoadKeywordList();
  editor.Close();
}

void CancelClicked(tk::Form& editor) {
  tk::DeleteFileAt(editorWorkPath);
  editor.Close();
}

void HelpPressed(tk::Form&) { OpenHelp(); }

}  // namespace

void OpenRawEditor(tk::Form& main) {
  CopyFileA(ThesaurusFile().c_str(), WorkingCopy().c_str(), FALSE);
  tk::FormLayout layout;
  layout.caption = "数据库编辑器";
  layout.width = 340;
  layout.height = 357;
  layout.controls = {
      {kEditorText, Kind::Edit, "", -1, 0, 336, 272, 0, tk::kMultiLine | tk::kVScroll},
      {kEditorSave, Kind::PushButton, "修改", 144, 288, 80, 24},
      {kEditorCancel, Kind::PushButton, "取消", 240, 288, 80, 24},
      {kEditorHelpLink, Kind::LinkLabel, "帮助文件", 9, 296, 56, 24, 0, tk::kNoAddress},
  };
  layout.events = {
      {kEditorSave, Event::Clicked, SaveClicked},
      {kEditorCancel, Event::Clicked, CancelClicked},
      {kEditorHelpLink, Event::MouseDown, HelpPressed},
  };
  layout.created = EditorCreated;
  tk::Form editor(std::move(layout));
  editor.Load(main.Handle(), true);
}

}  // namespace app
