// The thesaurus never loses an entry, tried as a user would: a nearly full disk under the
// raw editor, another program changing the file, the process ending at any moment of a
// backup or a save, a keyword whose bytes cannot be shown, a thesaurus Notepad saved.
#include <windows.h>
#include <gmock/gmock.h>

#include <set>

#include "app/thesaurus/backups.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/store.h"
#include "tests/app/thesaurus/raw_editor_fixture.h"
#include "tests/support/file_times.h"
#include "tests/support/http_fixture.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Entries(int count, const char* reply = "回复甲|:|回复乙") {
  std::string text;
  for (int i = 0; i < count; ++i) text += "[关键词" + std::to_string(i) + "]\r\n回答=" + reply + std::to_string(i) + "\r\n";
  return text;
}

// Another program's changes to the thesaurus while ours holds it: an entry appended, and a
// reply changed in place (same size) with the time given back.
struct OtherProgram {
  const char* what;
  std::string (*change)(const std::string& before);
  bool keepsTime;
};
const OtherProgram kOtherPrograms[] = {
    {"appends an entry", [](const std::string& before) { return before + "[外来]\r\n回答=别的程序写的\r\n"; }, false},
    {"changes a reply in place, time kept",
     [](const std::string& before) {
       std::string after = before;
       // Seven bytes for seven, back and forth.
       const size_t at = after.find("回复乙1\r\n");
       if (at != std::string::npos) return after.replace(at, 7, "REPLYB1");
       return after.replace(after.find("REPLYB1"), 7, "回复乙1");
     },
     true},
};
bool ChangeAsOtherProgram(const std::string& path, const OtherProgram& other, std::string* now) {
  const FILETIME time = WriteTime(tk::WideFrom936(path));
  *now = other.change(drv::ReadFileBytes(path));
  return drv::WriteFileBytes(path, *now) && (!other.keepsTime || SetWriteTime(tk::WideFrom936(path), time));
}

class Integrity : public RawEditorWindow {};

// The raw editor over another program's change asks first and touches nothing until answered:
// Cancel goes back, No loads the changed file into the editor, Yes overwrites it (after a
// backup of theirs).
TEST_F(Integrity, RawEditorAsksBeforeOverwritingAnotherProgramsChange) {
  const std::string original = Entries(50);
  ASSERT_NO_FATAL_FAILURE(Start(original));
  const std::string path = install_.Path(kThesaurus);
  for (const OtherProgram& other : kOtherPrograms) {
    SCOPED_TRACE(other.what);
    ASSERT_TRUE(install_.Write(kThesaurus, original));
    HWND editor = Open();
    ASSERT_NE(editor, nullptr);
    const std::string typed = "[编辑器]\r\n回答=1\r\n" + original;
    ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), typed));
    std::string theirs;
    ASSERT_TRUE(ChangeAsOtherProgram(path, other, &theirs));

    struct Round {
      int answer;
      std::string fileAfter, editorAfter;
      bool closes;
    } rounds[] = {
        {IDCANCEL, theirs, typed, false},
        {IDNO, theirs, theirs, false},
    };
    for (const Round& r : rounds) {
      ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
      drv::MessageBoxInfo question = app_.WaitMessageBox();
      ASSERT_TRUE(question);
      EXPECT_EQ(question.title, "询问");
      EXPECT_EQ(question.text, app::kChangedMeanwhile);
      EXPECT_EQ(question.owner, editor);
      EXPECT_TRUE(question.HasButton(IDYES) && question.HasButton(IDNO) && question.HasButton(IDCANCEL));
      EXPECT_EQ(File(), theirs) << "untouched while asked";
      ASSERT_TRUE(drv::Answer(question.box, r.answer));
      ASSERT_TRUE(drv::Settle(editor));
      EXPECT_EQ(File(), r.fileAfter);
      EXPECT_EQ(EditorText(editor), r.editorAfter);
      EXPECT_TRUE(drv::IsVisible(editor));
    }
    // Reloaded: the editor now holds their file and saves without asking.
    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
    ASSERT_TRUE(ClosedAndBack(editor));
    EXPECT_EQ(File(), theirs);
    EXPECT_EQ(Keywords(), app::KeywordsOfBytes(theirs));

    // Overwrite: theirs is kept in a backup.
    editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), typed));
    std::string again;
    ASSERT_TRUE(ChangeAsOtherProgram(path, other, &again));
    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
    drv::MessageBoxInfo question = app_.WaitMessageBox();
    ASSERT_TRUE(question);
    ASSERT_TRUE(drv::Answer(question.box, IDYES));
    ASSERT_TRUE(ClosedAndBack(editor));
    EXPECT_EQ(File(), typed);
    std::vector<std::wstring> backups = app::ListBackups(tk::WideFrom936(path));
    ASSERT_FALSE(backups.empty());
    EXPECT_EQ(tk::ReadWholeFile(backups.back()), again);
  }
}

// Entry saves between another program's changes keep every one of theirs.
TEST_F(Integrity, EntrySavesKeepAnotherProgramsChanges) {
  const std::string original = Entries(50);
  ASSERT_NO_FATAL_FAILURE(Start(original));
  const std::string path = install_.Path(kThesaurus);
  std::string expected = original;
  int n = 0;
  for (const OtherProgram& other : kOtherPrograms) {
    SCOPED_TRACE(other.what);
    ASSERT_TRUE(ChangeAsOtherProgram(path, other, &expected));
    const std::string keyword = "我们的" + std::to_string(n++);
    ASSERT_NO_FATAL_FAILURE(SetKeyword(keyword));
    ASSERT_NO_FATAL_FAILURE(AddReplyTyped("甲"));
    ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
    EXPECT_TRUE(NoMessageBox());
    expected += "[" + keyword + "]\r\n回答=甲\r\n";
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(Keywords(), app::KeywordsOfBytes(expected));
  }
}

// Deletes between another program's changes keep every one of theirs, and the list shows them.
TEST_F(Integrity, DeletesKeepAnotherProgramsChanges) {
  const std::string original = Entries(50);
  ASSERT_NO_FATAL_FAILURE(Start(original));
  const std::string path = install_.Path(kThesaurus);
  std::string expected = original;
  int n = 10;
  for (const OtherProgram& other : kOtherPrograms) {
    SCOPED_TRACE(other.what);
    ASSERT_TRUE(ChangeAsOtherProgram(path, other, &expected));
    const std::string entry = "[关键词" + std::to_string(n) + "]\r\n回答=回复甲|:|回复乙" + std::to_string(n) + "\r\n";
    ASSERT_NO_FATAL_FAILURE(Select(10));  // the next entry takes the deleted one's row
    ASSERT_EQ(KeywordBox(), "关键词" + std::to_string(n));
    drv::MessageBoxInfo sure = BoxAfterClick(app::kDeleteEntryButton);
    ASSERT_TRUE(sure);
    ASSERT_TRUE(drv::Answer(sure.box, IDOK));
    EXPECT_TRUE(NoMessageBox());
    expected.erase(expected.find(entry), entry.size());
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(Keywords(), app::KeywordsOfBytes(expected));
    ++n;
  }
}

// An entry whose keyword holds a byte code page 936 cannot show is saved under its own bytes;
// a typed keyword with a character 936 lacks is refused rather than saved as "?".
TEST_F(Integrity, EveryEntryIsSavedUnderItsOwnKeyword) {
  const std::string original = "[\x81]\r\n回答=旧\r\n[a\xFF" "b]\r\n回答=x\r\n[正常]\r\n回答=y\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(original));
  ASSERT_EQ(Keywords().size(), 3u);
  struct Case {
    int row;
    std::string before, after;
  } cases[] = {
      {0, "[\x81]\r\n回答=旧\r\n", "[\x81]\r\n回答=旧|:|新\r\n"},
      {1, "[a\xFF" "b]\r\n回答=x\r\n", "[a\xFF" "b]\r\n回答=x|:|新\r\n"},
  };
  std::string expected = original;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_NO_FATAL_FAILURE(Select(c.row));
    ASSERT_NO_FATAL_FAILURE(AddReplyTyped("新"));
    ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
    EXPECT_TRUE(NoMessageBox());
    expected.replace(expected.find(c.before), c.before.size(), c.after);
    EXPECT_EQ(File(), expected) << "saved in place, no new entry";
    EXPECT_EQ(Keywords().size(), 3u);
  }

  // Thai U+0E01 has no form in code page 936.
  ASSERT_TRUE(SendMessageW(Item(app::kKeywordBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\x0E01\x4F60")));
  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("甲"));
  drv::MessageBoxInfo refusal = BoxAfterClick(app::kSaveEntryButton);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.title, "Error");
  EXPECT_EQ(refusal.text, app::kKeywordNotIn936);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  EXPECT_EQ(File(), expected);
}

// A thesaurus Notepad saved (UTF-8 with a byte-order mark, one character 936 lacks): told at
// start-up; converted after a backup, or declined and only read.
class FromNotepad : public MainWindowTest {
protected:
  // 你好 / 回答=您好|:|U+1F600 稍等, and an ASCII entry.
  const std::string utf8_ = "\xEF\xBB\xBF[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n\xE5\x9B\x9E\xE7\xAD\x94=\xE6\x82\xA8\xE5\xA5\xBD|:|"
                            "\xF0\x9F\x98\x80\xE7\xA8\x8D\xE7\xAD\x89\r\n[hello]\r\n\xE5\x9B\x9E\xE7\xAD\x94=hi\r\n";
  const std::string converted_ = "[你好]\r\n回答=您好|:|稍等\r\n[hello]\r\n回答=hi\r\n";

  drv::MessageBoxInfo StartAndAsk() {
    EXPECT_TRUE(install_.Ok());
    EXPECT_TRUE(install_.Write("config.ini", Lines({"[系统配置]", "Thesaurus=.\\data\\Thesaurus.db", "Set=1", "Hotkey=0",
                                                    "Form=0", "Optimization=0"})));
    EXPECT_TRUE(install_.Write(kThesaurus, utf8_));
    EXPECT_TRUE(app_.Start(install_));
    drv::MessageBoxInfo question = app_.WaitMessageBox();
    EXPECT_TRUE(question);
    EXPECT_EQ(question.title, "询问");
    EXPECT_EQ(question.text, std::string(app::kConversionQuestion) + app::kLeftOutIntro + "U+1F600" +
                                 app::kConversionDeclined);
    EXPECT_TRUE(question.HasButton(IDYES) && question.HasButton(IDNO));
    return question;
  }
  void Shown() {
    main_ = app_.WaitMainWindow();
    ASSERT_NE(main_, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(main_); }));
    EXPECT_THAT(Keywords(), ElementsAre("你好", "hello"));
    ASSERT_NO_FATAL_FAILURE(Select(0));
    EXPECT_THAT(Replies(), ElementsAre("您好", "稍等"));
  }
};

TEST_F(FromNotepad, ConvertedAfterABackup) {
  drv::MessageBoxInfo question = StartAndAsk();
  ASSERT_TRUE(question);
  ASSERT_TRUE(drv::Answer(question.box, IDYES));
  ASSERT_NO_FATAL_FAILURE(Shown());
  EXPECT_EQ(File(), converted_) << "code page 936, byte for byte";
  std::vector<std::wstring> backups = app::ListBackups(tk::WideFrom936(install_.Path(kThesaurus)));
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(tk::ReadWholeFile(backups[0]), utf8_);
  // Saved entries are code page 936 like the rest.
  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("再见"));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(File(), "[你好]\r\n回答=您好|:|稍等|:|再见\r\n[hello]\r\n回答=hi\r\n");
}

TEST_F(FromNotepad, DeclinedIsOnlyRead) {
  drv::MessageBoxInfo question = StartAndAsk();
  ASSERT_TRUE(question);
  ASSERT_TRUE(drv::Answer(question.box, IDNO));
  ASSERT_NO_FATAL_FAILURE(Shown());
  // Saving, deleting and the raw editor are refused with the same words; nothing is written,
  // not even a backup when the replies are cleared.
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kClearRepliesButton));
  EXPECT_TRUE(Replies().empty());
  ASSERT_NO_FATAL_FAILURE(AddReplyTyped("新"));
  drv::MessageBoxInfo refusal = BoxAfterClick(app::kSaveEntryButton);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.text, app::kForeignThesaurusReadOnly);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  drv::MessageBoxInfo sure = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(sure);
  ASSERT_TRUE(drv::Answer(sure.box, IDOK));
  refusal = app_.WaitMessageBox();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.text, app::kForeignThesaurusReadOnly);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  ASSERT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "数据库编辑器"}));
  refusal = app_.WaitMessageBox();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.text, app::kForeignThesaurusReadOnly);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(File(), utf8_);
  EXPECT_FALSE(install_.Exists("data\\backup"));
  EXPECT_FALSE(install_.Exists(kWorkingCopy));
}

// The installation is made where REPLIQO_WORK says: a base before the fixture's points it at
// the tests' small volume while the installation is copied, and the fixture points it back.
struct OnSmallDisk {
  OnSmallDisk() {
    char work[MAX_PATH] = "";
    saved.assign(work, GetEnvironmentVariableA("REPLIQO_WORK", work, MAX_PATH));
    disk = testhttp::SmallDisk();
    if (!disk.empty()) SetEnvironmentVariableA("REPLIQO_WORK", disk.c_str());
  }
  std::string saved, disk;
};

// The program folder on the tests' 6 MB volume, filled until the thesaurus's copy cannot
// fit: the raw editor does not open on a cut copy, nor saves one; once there is room again
// the thesaurus goes through the editor byte for byte.
class NearlyFullDisk : private OnSmallDisk, public RawEditorWindow {
protected:
  NearlyFullDisk() { SetEnvironmentVariableA("REPLIQO_WORK", saved.c_str()); }
  void SetUp() override {
    if (disk.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
    ASSERT_EQ(install_.Dir().rfind(disk, 0), 0u) << install_.Dir();
  }
  // Leaves about `left` bytes free on the volume.
  bool FillLeaving(ULONGLONG left) {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExA((disk + "\\").c_str(), &free, nullptr, nullptr)) return false;
    return free.QuadPart <= left || install_.Write("filler.bin", std::string(static_cast<size_t>(free.QuadPart - left), 'f'));
  }
  void Free() { ASSERT_TRUE(install_.Remove("filler.bin")); }
};

TEST_F(NearlyFullDisk, TheRawEditorNeverWorksOnACutCopy) {
  const std::string original = Entries(20000);  // about 800 KB
  ASSERT_NO_FATAL_FAILURE(Start(original));

  // Opening: no room for the copy, so no editor and no copy left.
  ASSERT_TRUE(FillLeaving(original.size() / 3));
  ASSERT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "数据库编辑器"}));
  drv::MessageBoxInfo refusal = app_.WaitMessageBox();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal.title, "Error");
  EXPECT_EQ(refusal.text, app::kOpenDiskFull);
  ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_FALSE(app_.Find(drv::Match().Text("数据库编辑器")));
  EXPECT_FALSE(install_.Exists(kWorkingCopy));
  EXPECT_EQ(File(), original);

  // Room again: it opens on the whole file. The disk fills while it is open: a text larger
  // than the room left is refused at its working copy, one that fits is refused at the
  // backup; each time the thesaurus stays and the editor keeps the text. Once there is room,
  // the save is byte-exact.
  ASSERT_NO_FATAL_FAILURE(Free());
  HWND editor = Open();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(EditorText(editor), original);
  EXPECT_EQ(File(kWorkingCopy), original);
  const std::string typed = Entries(26000, "改过的回复甲|:|回复乙");
  ASSERT_GT(typed.size(), original.size() + 100000);
  ASSERT_TRUE(drv::SetText(drv::Control(editor, app::kEditorText), typed));
  struct Round {
    ULONGLONG left;  // bytes left free; a save first removes the working copy there is
    const char* message;
  } rounds[] = {
      {typed.size() - original.size() - 20000, app::kSaveDiskFull},  // the working copy of the opening is there
      {typed.size() + 60000, app::kBackupDiskFull},                  // the cut one was removed
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.message);
    ASSERT_TRUE(FillLeaving(r.left));
    ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
    refusal = app_.WaitMessageBox();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal.text, r.message);
    ASSERT_TRUE(drv::Answer(refusal.box, IDOK));
    ASSERT_TRUE(drv::Settle(editor));
    EXPECT_TRUE(drv::IsVisible(editor));
    EXPECT_EQ(File(), original);
    EXPECT_EQ(EditorText(editor), typed);
    ASSERT_NO_FATAL_FAILURE(Free());
  }
  ASSERT_NO_FATAL_FAILURE(Press(editor, app::kEditorSave));
  ASSERT_TRUE(ClosedAndBack(editor));
  EXPECT_FALSE(app_.FindMessageBox());
  EXPECT_EQ(File(), typed);
  EXPECT_EQ(Keywords(), app::KeywordsOfBytes(typed));
  for (const std::wstring& b : app::ListBackups(tk::WideFrom936(install_.Path(kThesaurus))))
    EXPECT_EQ(tk::ReadWholeFile(b), original) << tk::To936(b);
}

// The process ends in the middle of backups and saves: a build of the program that ends
// itself at the N-th write of a thesaurus file, after half of its bytes or all of them
// (tests/app/thesaurus/ending_write_step.cpp), N through every write of the change and one
// beyond. Whenever it ends: the thesaurus is the old or the new file whole, every backup is
// whole, and the next start leaves no temporary file and touches no file of the user's.
class EndedMidway : public MainWindowTest {
protected:
  struct Moment {
    int write;
    const char* how;
  };
  // Writes the files, starts the ending build to end at the moment, and waits for the main window.
  HWND StartToEnd(drv::App& app, const std::string& thesaurus, const Moment& m) {
    EXPECT_TRUE(install_.Ok());
    EXPECT_TRUE(CopyFileA(drv::EnvVar("REPLIQO_ENDING_PROGRAM").c_str(), install_.Path("Repliqo.exe").c_str(), FALSE));
    EXPECT_TRUE(install_.Write("config.ini", Lines({"[系统配置]", "Thesaurus=.\\data\\Thesaurus.db", "Set=1", "Hotkey=0",
                                                    "Form=0", "Optimization=0"})));
    EXPECT_TRUE(install_.Write(kThesaurus, thesaurus));
    EXPECT_TRUE(install_.Write(kUsersFile, "mine"));
    SetEnvironmentVariableA("REPLIQO_END_AT_WRITE", std::to_string(m.write).c_str());
    SetEnvironmentVariableA("REPLIQO_END_HOW", m.how);
    EXPECT_TRUE(app.Start(install_));
    SetEnvironmentVariableA("REPLIQO_END_AT_WRITE", nullptr);
    HWND main = app.WaitMainWindow();
    EXPECT_NE(main, nullptr);
    EXPECT_TRUE(main && drv::WaitUntil([&] { return drv::IsEnabled(main); }));
    return main;
  }
  // Checks what is on disk after the end, then starts the program once more and checks
  // what it left.
  void CheckAfterEnd(drv::App& ended, const std::set<std::string>& thesauri, const std::string& backedUp) {
    ASSERT_TRUE(ended.WaitExit());
    EXPECT_EQ(thesauri.count(File()), 1u) << "the thesaurus is one of the whole files (" << File().size() << " bytes)";
    for (const std::wstring& b : app::ListBackups(tk::WideFrom936(install_.Path(kThesaurus))))
      EXPECT_TRUE(tk::ReadWholeFile(b) == backedUp) << tk::To936(b) << " is cut: " << tk::ReadWholeFile(b).size() << " bytes";
    drv::App again;
    ASSERT_TRUE(again.Start(install_));
    HWND main = again.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_FALSE(install_.Exists(std::string(kThesaurus) + ".saving"));
    EXPECT_FALSE(install_.Exists(kWorkingCopy));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(install_.Path("data\\backup\\*.saving").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_EQ(File(kUsersFile), "mine");
    EXPECT_EQ(thesauri.count(File()), 1u) << "the start changed nothing of the thesaurus";
    again.Kill();
    install_.Remove("data\\backup");
  }
  static constexpr char kUsersFile[] = "data\\backup\\Thesaurus-old.db";
};

// Saves flush to disk; on a disk other tests keep busy that may take long.
constexpr DWORD kFlushesDone = 60000;

std::string Trace(int write, const char* how) { return "ended in write " + std::to_string(write) + ", " + how; }

// Deleting an entry: write 1 is the backup, write 2 the new thesaurus.
TEST_F(EndedMidway, DeletingAnEntry) {
  const std::string original = Entries(2000);
  const std::string deleted = original.substr(original.find("[关键词1]"));
  for (int write = 1; write <= 3; ++write) {
    for (const char* how : {"half", "whole"}) {
      SCOPED_TRACE(Trace(write, how));
      drv::App app;
      HWND main = StartToEnd(app, original, {write, how});
      ASSERT_NE(main, nullptr);
      ASSERT_TRUE(drv::SelectRow(drv::Control(main, app::kKeywordList), 0));
      ASSERT_TRUE(drv::Settle(main));
      ASSERT_TRUE(drv::Click(drv::Control(main, app::kDeleteEntryButton)));
      drv::MessageBoxInfo sure = app.WaitMessageBox();
      ASSERT_TRUE(sure);
      ASSERT_TRUE(PostMessageA(sure.box, WM_COMMAND, IDOK, 0));
      if (write == 3) {
        // Beyond the last write: the delete completes. Watched by the file's size, which opens
        // nothing, and read once it is the new one: a file another process holds open cannot
        // be replaced (under Wine whatever sharing it was opened with), so reading it at the
        // moment of the program's rename would make the delete fail.
        ASSERT_TRUE(drv::WaitClosed(sure.box));
        const std::string path = install_.Path(kThesaurus);
        ASSERT_TRUE(drv::WaitUntil([&] {
          WIN32_FILE_ATTRIBUTE_DATA data{};
          return (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow == deleted.size()) ||
                 app.FindMessageBox();
        }, kFlushesDone));
        EXPECT_EQ(File(), deleted) << "message: " << app.FindMessageBox().text;
        app.Kill();
      }
      ASSERT_NO_FATAL_FAILURE(CheckAfterEnd(app, {original, deleted}, original));
    }
  }
}

// Saving in the raw editor: write 1 is the working copy at opening, 2 the working copy of
// the save, 3 the backup; then the working copy takes the thesaurus's place.
TEST_F(EndedMidway, SavingInTheRawEditor) {
  const std::string original = Entries(2000);
  for (int write = 2; write <= 4; ++write) {
    for (const char* how : {"half", "whole"}) {
      SCOPED_TRACE(Trace(write, how));
      drv::App app;
      HWND main = StartToEnd(app, original, {write, how});
      ASSERT_NE(main, nullptr);
      ASSERT_TRUE(drv::InvokeMenu(main, {"&C.查看", "数据库编辑器"}));
      HWND editor = app.Wait(drv::Match().Text("数据库编辑器"));
      ASSERT_NE(editor, nullptr);
      ASSERT_TRUE(PostMessageA(drv::Control(editor, app::kEditorText), WM_CHAR, ';', 0));
      ASSERT_TRUE(drv::Settle(editor));
      ASSERT_TRUE(PostMessageA(drv::Control(editor, app::kEditorSave), BM_CLICK, 0, 0));
      if (write == 4) {
        // Beyond the last write: the save completes and the editor closes (its flushes may
        // wait long for a disk other tests keep busy).
        const bool closed = drv::WaitClosed(editor, kFlushesDone);
        ASSERT_TRUE(closed) << "still open; message: " << app.FindMessageBox().text;
        EXPECT_EQ(File(), ";" + original);
        app.Kill();
      }
      ASSERT_NO_FATAL_FAILURE(CheckAfterEnd(app, {original, ";" + original}, original));
    }
  }
}

}  // namespace
}  // namespace e2e
