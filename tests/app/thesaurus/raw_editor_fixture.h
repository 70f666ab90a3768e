#pragma once
// The main window with the raw editor opened from its menu.
#include "app/thesaurus/raw_editor.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {

class RawEditorWindow : public MainWindowTest {
protected:
  // Menu "数据库编辑器": the editor window, modal over the main window.
  HWND Open() {
    EXPECT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "数据库编辑器"}));
    HWND editor = app_.Wait(drv::Match().Text("数据库编辑器"));
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  std::string EditorText(HWND editor) { return drv::Text(drv::Control(editor, app::kEditorText)); }
  void Press(HWND editor, int id) { ASSERT_TRUE(drv::Click(drv::Control(editor, id))) << id; }
  bool ClosedAndBack(HWND editor) {
    return drv::WaitClosed(editor) && drv::WaitUntil([&] { return drv::IsEnabled(main_); }) && drv::Settle(main_);
  }
};

}  // namespace e2e
