// The raw thesaurus editor end to end: the working copy, the three ways out, and saves that
// cannot complete.
#include <gmock/gmock.h>

#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/raw_editor.h"
#include "app/thesaurus/store.h"
#include "tests/app/thesaurus/raw_editor_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;

// Larger than an edit control holds by default (about 32 K), so that a cut would show.
const std::string& Sample() {
  static const std::string text = [] {
    std::string t = Lines({"[你好\\n在吗]", "回答=您好|:|稍等", "[价格]", "方式=设置匹配问", "回答=一百元|:|包邮",
                           "优先级=1"});
    for (int i = 0; i < 1500; ++i) t += "[条目" + std::to_string(i) + "]\r\n回答=回复一|:|回复二" + std::to_string(i) + "\r\n";
    return t;
  }();
  return text;
}
const size_t kSampleEntries = 1502;

class RawEditor : public RawEditorWindow {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(Sample())); }
};

TEST_F(RawEditor, OpensOnACopyOfTheWholeThesaurus) {
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(drv::Owner(editor), main_);
  EXPECT_FALSE(drv::IsEnabled(main_)) << "modal";
  EXPECT_EQ(EditorText(editor), Sample()) << "the whole file, however large";
  EXPECT_EQ(File(kWorkingCopy), Sample());
  EXPECT_EQ(File(), Sample());
}

// Each way out: what is left on disk, and whether the keyword list was rebuilt (a rebuilt
// list has lost its selection; the entry editor is never touched).
TEST_F(RawEditor, CancelCloseBoxAndUnchangedSave) {
  struct Case {
    const char* how;
    bool workingCopyLeft;
    bool rebuilt;
  } cases[] = {
      {"cancel", false, false},
      {"close box", true, false},
      {"save", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_NO_FATAL_FAILURE(Select(1));
    // A stale working copy from an earlier close box is replaced on opening.
    ASSERT_TRUE(install_.Write(kWorkingCopy, "[旧的]\r\n"));
    HWND editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(EditorText(editor), Sample());
    const std::string how = c.how;
    if (how == "close box") {
      ASSERT_TRUE(drv::CloseBox(editor));
    } else {
      ASSERT_NO_FATAL_FAILURE(Press(editor, how == "save" ? app::kEditorSave : app::kEditorCancel));
    }
    ASSERT_TRUE(ClosedAndBack(editor));
    EXPECT_FALSE(app_.FindMessageBox());
    EXPECT_EQ(File(), Sample());
    EXPECT_EQ(install_.Exists(kWorkingCopy), c.workingCopyLeft);
    if (c.workingCopyLeft) {
      EXPECT_EQ(File(kWorkingCopy), Sample());
    }
    EXPECT_EQ(Keywords().size(), kSampleEntries);
    EXPECT_EQ(drv::ListSelection(Item(app::kKeywordList)), c.rebuilt ? -1 : 1);
    EXPECT_EQ(KeywordBox(), "价格");
    EXPECT_THAT(Replies(), ElementsAre("一百元", "包邮"));
  }
}

// Gives the file one fixed last-write time, so that an old and a new thesaurus look alike to
// anything that judges by the time alone.
bool SetFixedWriteTime(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  SYSTEMTIME when{2020, 1, 3, 1, 12, 0, 0, 0};
  FILETIME time{};
  bool ok = SystemTimeToFileTime(&when, &time) && SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok;
}

TEST_F(RawEditor, SavedTextBecomesTheThesaurusAndTheKeywordList) {
  // The program holds the old thesaurus in memory; the new file has the same time of writing.
  ASSERT_TRUE(SetFixedWriteTime(install_.Path(kThesaurus)));
  ASSERT_NO_FATAL_FAILURE(Select(1));
  ASSERT_THAT(Replies(), ElementsAre("一百元", "包邮"));
  struct Case {
    const char* what;
    std::string text;
    Texts keywords;
  } cases[] = {
      {"edited", Lines({"[新的]", "回答=甲|:|乙", "[价格]", "回答=二百元"}), {"新的", "价格"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), c.text));
    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
    ASSERT_TRUE(ClosedAndBack(editor));
    EXPECT_FALSE(app_.FindMessageBox());
    EXPECT_TRUE(install_.Exists(kThesaurus));
    EXPECT_EQ(File(), c.text);
    EXPECT_FALSE(install_.Exists(kWorkingCopy));
    EXPECT_EQ(Keywords(), c.keywords);
    if (c.keywords.empty()) continue;
    // The entries are read from the new file, not from what was kept of the old one.
    ASSERT_TRUE(SetFixedWriteTime(install_.Path(kThesaurus)));
    ASSERT_NO_FATAL_FAILURE(Select(1));
    EXPECT_EQ(KeywordBox(), "价格");
    EXPECT_EQ(Replies(), Texts{"二百元"});
    ASSERT_NO_FATAL_FAILURE(Select(0));
    EXPECT_THAT(Replies(), ElementsAre("甲", "乙"));
  }
}

// A save that cannot complete tells the user, leaves the thesaurus whole and keeps the editor
// open with the text, so that the user can try again or cancel.
TEST_F(RawEditor, SaveThatCannotCompleteLeavesTheThesaurusWhole) {
  struct Case {
    const char* what;
    HANDLE (*block)(const drv::Installation&);  // returns a handle to close afterwards, if any
    const char* message;
  } cases[] = {
      {"working copy is a folder",
       [](const drv::Installation& i) -> HANDLE {
         i.Remove(kWorkingCopy);
         CreateDirectoryA(i.Path(kWorkingCopy).c_str(), nullptr);
         return nullptr;
       },
       "无法写入词库的工作副本，词库未作修改。"},
      {"thesaurus held open by another program",
       [](const drv::Installation& i) {
         return CreateFileA(i.Path(kThesaurus).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
       },
       "无法替换词库文件，词库未作修改。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND editor = Open();
    ASSERT_NE(editor, nullptr);
    const std::string typed = Lines({"[新的]", "回答=甲"});
    ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), typed));
    HANDLE held = c.block(install_);
    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
    drv::MessageBoxInfo box = app_.WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.owner, editor);
    EXPECT_EQ(File(), Sample()) << "the thesaurus is untouched";
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(editor));
    EXPECT_TRUE(drv::IsVisible(editor)) << "the editor stays open";
    EXPECT_EQ(EditorText(editor), typed);
    EXPECT_EQ(File(), Sample());
    EXPECT_EQ(Keywords().size(), kSampleEntries);

    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorCancel));
    ASSERT_TRUE(ClosedAndBack(editor));
    EXPECT_EQ(File(), Sample());
    if (held && held != INVALID_HANDLE_VALUE) CloseHandle(held);
    install_.Remove(kWorkingCopy);
  }
}

// Files an edit box could not hold or show whole: every byte comes back on saving.
TEST_F(RawEditorWindow, TwentyThousandEntriesOpenEditAndSaveByteForByte) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "[关键词" + std::to_string(i) + "]\r\n回答=回复甲|:|回复乙" + std::to_string(i) + "\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(text));
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(EditorText(editor), text);
  const std::string edited = "[新的]\r\n回答=甲\r\n" + text;
  ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), edited));
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  ASSERT_TRUE(ClosedAndBack(editor));
  EXPECT_FALSE(app_.FindMessageBox());
  EXPECT_EQ(File(), edited);
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(edited));
}

// A file of many megabytes, the editor's text made in pieces cut at line ends, with bytes no
// character owns beside the line ends: saved unchanged, it is the file byte for byte.
TEST_F(RawEditorWindow, LargeFileWithMalformedBytesAtLineEndsSavedByteForByte) {
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    text += "[关键词" + std::to_string(i) + "]\r\n回答=回复甲|:|回复乙" + std::to_string(i);
    text += i % 7 == 0 ? "\xC4\r\n" : i % 7 == 1 ? "\xFF\n" : i % 7 == 2 ? "\r\xB0\n\x80\r\n" : "\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(Start(text));
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  ASSERT_TRUE(ClosedAndBack(editor));
  EXPECT_FALSE(app_.FindMessageBox());
  EXPECT_TRUE(File() == text) << "saved unchanged, byte for byte";
}

TEST_F(RawEditorWindow, TextAfterAZeroByteIsKept) {
  const std::string text("[a]\r\n回答=1\r\n\0[b]\r\n回答=2\r\n", 28);
  ASSERT_NO_FATAL_FAILURE(Start(text));
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  ASSERT_TRUE(ClosedAndBack(editor));
  EXPECT_EQ(File(), text) << "saved unchanged, byte for byte";

  // A typed character at the start: everything else, the zero byte too, stays.
  editor = Open();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(PostMessageA(drv::Control(editor, app::kEditorText), WM_CHAR, ';', 0));
  ASSERT_TRUE(drv::Settle(editor));
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  ASSERT_TRUE(ClosedAndBack(editor));
  EXPECT_EQ(File(), ";" + text);
}

TEST_F(RawEditor, ReadOnlyThesaurusIsRefusedWithTheMainWindowsMessage) {
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(SetFileAttributesA(install_.Path(kThesaurus).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), "[x]\r\n"));
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  drv::MessageBoxInfo box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.text, app::kThesaurusNotWritable);
  EXPECT_EQ(box.owner, editor);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  ASSERT_TRUE(drv::Settle(editor));
  EXPECT_TRUE(drv::IsVisible(editor)) << "the editor stays open";
  EXPECT_EQ(EditorText(editor), "[x]\r\n");
  EXPECT_EQ(File(), Sample());
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorCancel));
  ASSERT_TRUE(ClosedAndBack(editor));
}

}  // namespace
}  // namespace e2e
