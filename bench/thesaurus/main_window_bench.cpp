// Main-window figures on generated thesauri, the real main window loaded in this process and
// worked through its own event handling on the program's own thesaurus (the one the raw editor
// works on), each beside a floor of the same run: loading the thesaurus at start-up beside
// reading, splitting and filling a bare list box; selecting an entry beside a bare list box
// selecting the same row and bare controls showing texts already in memory; saving an edited
// reply and adding an entry beside the floor of any save (the whole file written from memory,
// flushed and renamed over the old one); deleting one beside the backup's copy and that write;
// the raw editor's open (to its first paint, and to the end of its background wrapping where
// that is seen at all) beside a bare Scintilla in a window of its own made afresh and loaded
// with the same bytes (and its first paint also beside the same in UTF-8, the text converted
// by the system, as the program must run it), and its save beside the save's own steps done
// directly.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/ui/wait_pumped.h"
#include "app/program/locations.h"
#include "app/program/program.h"
#include "app/shell/main_window.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/raw_editor.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "bench/thesaurus/bench_timing.h"
#include "bench/thesaurus/generated_thesaurus.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/base/text.h"
#include "tests/support/wide_path.h"

using testsupport::W;

#include <Scintilla.h>

namespace {

// The thesaurus of the program's own folder: the one its settings name by default and the one
// the raw editor always works on.
const std::wstring& ThesaurusPath() {
  static const std::wstring path = app::UserFile(tk::WideFrom936(app::kDefaultThesaurus));
  return path;
}

void Row(const char* size, const char* figure, double value, double baseline, const char* baselineName) {
  std::printf("%-8s %-30s %10.2f %10.2f %-30s %7.2f\n", size, figure, value, baseline, baselineName,
              value / baseline);
}

// A plain top-level window of the main window's size holding the keyword list, the keyword
// box and the reply list made like the program's, and the raw editor's text area: the floor
// of what the program's windows do.
struct BareWindow {
  HWND frame = nullptr, list = nullptr, keyword = nullptr, replies = nullptr, editor = nullptr;
  BareWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BareBenchWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    frame = CreateWindowExA(0, wc.lpszClassName, "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 0, 516, 314, nullptr,
                            nullptr, wc.hInstance, nullptr);
    const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    list = Child("LISTBOX", listStyle, 29, 27, 219, 133);
    keyword = Child("EDIT", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 272, 26, 208, 46);
    replies = Child("LISTBOX", listStyle, 272, 81, 208, 82);
  }
  // The raw editor at its least: a window of its size holding a Scintilla text area wrapping
  // words, nothing else set up; made afresh for each opening, as the program makes its editor
  // (whose first opening registers Scintilla's window class), and shown at once; in code page
  // 936 or, as the program must run it (see the second floor below), in UTF-8.
  HWND editorFrame = nullptr;
  HWND OpenEditor(int codePage = 936) {
    editorFrame = CreateWindowExA(0, "BareBenchWindow", "bare editor", WS_OVERLAPPEDWINDOW, 0, 0, 340, 357, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    editor = CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 336, 272, editorFrame,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(editor, SCI_SETCODEPAGE, codePage, 0);
    SendMessageW(editor, SCI_SETWRAPMODE, SC_WRAP_WORD, 0);
    SendMessageW(editor, SCI_SETHSCROLLBAR, 0, 0);
    return editor;
  }
  void CloseEditor() {
    DestroyWindow(editorFrame);
    editorFrame = editor = nullptr;
  }
  HWND Child(const char* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, cls, "", style, x, y, w, h, frame, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
  }
  // Rows added the cheapest way: redraw suspended, storage reserved.
  static void Fill(HWND box, const std::vector<std::string>& rows) {
    SendMessageA(box, WM_SETREDRAW, FALSE, 0);
    SendMessageA(box, LB_RESETCONTENT, 0, 0);
    size_t bytes = 0;
    for (const std::string& r : rows) bytes += r.size() + 1;
    SendMessageA(box, LB_INITSTORAGE, rows.size(), bytes);
    for (const std::string& r : rows) SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
    SendMessageA(box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(box, nullptr, TRUE);
  }
  void FillKeywords(const std::vector<std::string>& rows) {
    Fill(list, rows);
    UpdateWindow(list);
  }
  // A row of the keyword list selected and its entry shown, painted: the texts set with the
  // window's drawing off and both boxes drawn once (set plainly, each box would also redraw
  // its scroll bar at once, which under Wine costs more than the rest together).
  void Select(int row, const std::string& keywordText, const std::vector<std::string>& replyRows) {
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    UpdateWindow(list);
    SendMessageA(frame, WM_SETREDRAW, FALSE, 0);
    SetWindowTextA(keyword, keywordText.c_str());
    SendMessageA(replies, LB_RESETCONTENT, 0, 0);
    for (const std::string& r : replyRows) SendMessageA(replies, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
    SendMessageA(frame, WM_SETREDRAW, TRUE, 0);
    for (HWND box : {keyword, replies}) RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
};

HWND MainItem(int id) { return app::MainWindow().Item(id); }

void Command(int id, WORD code) {
  SendMessageA(app::MainWindow().Handle(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(MainItem(id)));
}

// A click on a keyword row as the list reports it.
void SelectRow(int row) {
  SendMessageA(MainItem(app::kKeywordList), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Command(app::kKeywordList, LBN_SELCHANGE);
  UpdateWindow(app::MainWindow().Handle());
}

// A box the program opens (the delete button's question, the input box of a reply) answered
// OK as soon as it shows, an input box with `typedAnswer` typed in; `okAt` is the moment the
// box goes (the user's OK).
double okAt = 0;
std::wstring typedAnswer;
HHOOK answerHook = nullptr;
bool IsDialog(HWND hwnd) {
  char cls[16] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  return std::string(cls) == "#32770";
}
LRESULT CALLBACK AnswerBox(int code, WPARAM wParam, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsDialog(box)) {
    if (HWND typed = GetDlgItem(box, tk::kInputEditId)) SetWindowTextW(typed, typedAnswer.c_str());
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (code == HCBT_DESTROYWND && IsDialog(box)) {
    okAt = NowMs();
  }
  return CallNextHookEx(answerHook, code, wParam, lParam);
}

// Runs `act` with every box it opens answered.
template <typename Act>
void Answered(Act act) {
  okAt = 0;
  answerHook = SetWindowsHookExA(WH_CBT, AnswerBox, nullptr, GetCurrentThreadId());
  act();
  UnhookWindowsHookEx(answerHook);
}

// The raw editor opened from the menu. The first timer tick after its window is up comes
// after its first paint (timers come last in a thread's queue); from then on the ticks watch
// the range of its vertical scroll bar, which grows while Scintilla wraps in the background
// (reading it, unlike asking for a line's display position, wraps nothing), and once it has
// not moved for a while the save button is clicked.
struct EditorTimes {
  double paint = 0, wrapped = 0, save = 0;
  bool grew = false;   // the range grew after the first paint: the wrapping was seen
  bool asked = false;  // the save opened a box (a question about another program's change)
};
EditorTimes editorTimes;
double editorStart = 0, lastGrowth = 0;
int lastRange = -1;
constexpr double kWrapQuietMs = 400;

int ScrollRange(HWND text) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE;
  return GetScrollInfo(text, SB_VERT, &info) ? info.nMax : -1;
}

// True once the range has stood still for the quiet time; `lastGrowth` is when it last moved.
bool WrapSettled(HWND text, double now) {
  const int range = ScrollRange(text);
  if (range != lastRange) {
    lastRange = range;
    lastGrowth = now;
    return false;
  }
  return now - lastGrowth >= kWrapQuietMs;
}

BOOL CALLBACK FindEditor(HWND hwnd, LPARAM found) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (IsWindowVisible(hwnd) && std::string(caption) == "数据库编辑器") {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK WatchEditor(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND editor = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindEditor, reinterpret_cast<LPARAM>(&editor));
  if (!editor) return;
  const double now = NowMs();
  if (editorTimes.paint == 0) {
    editorTimes.paint = now - editorStart;
    lastGrowth = now;
  }
  if (!WrapSettled(GetDlgItem(editor, app::kEditorText), now)) return;
  KillTimer(nullptr, timer);
  editorTimes.wrapped = lastGrowth - editorStart;
  editorTimes.grew = editorTimes.wrapped > editorTimes.paint;
  double click = NowMs();
  // Nothing here changes the thesaurus behind the editor: a box that opens is a fault of the
  // bench or of the editor, answered so that the run ends and says so instead of waiting.
  Answered([&] { SendMessageA(GetDlgItem(editor, app::kEditorSave), BM_CLICK, 0, 0); });
  editorTimes.save = NowMs() - click;
  editorTimes.asked = okAt > 0;
  if (IsWindow(editor)) SendMessageA(GetDlgItem(editor, app::kEditorCancel), BM_CLICK, 0, 0);
}

EditorTimes RawEditorOpenAndSave() {
  editorTimes = {};
  lastRange = -1;
  SetTimer(nullptr, 0, 10, WatchEditor);
  editorStart = NowMs();
  SendMessageA(app::MainWindow().Handle(), WM_COMMAND, MAKEWPARAM(app::kMenuRawEditor, 0), 0);
  return editorTimes;
}

// The floor of any save: the whole file written from memory, flushed, renamed over the old.
void FloorSave(const std::string& bytes) {
  tk::WriteFileDurably(W(".\\data\\floor.saving"), bytes);
  MoveFileExA(".\\data\\floor.saving", ".\\data\\floor.db", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The floor of a delete: the file copied for the backup (read, written whole under a
// temporary name, flushed, renamed) and then the whole file written from memory.
void FloorDelete(const std::string& bytes) {
  const std::string copy = tk::ReadWholeFile(ThesaurusPath());
  tk::WriteFileDurably(W(".\\data\\floor-backup.saving"), copy);
  MoveFileExA(".\\data\\floor-backup.saving", ".\\data\\floor-backup.db", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  FloorSave(bytes);
}

// The time from the OK of the delete button's question to the keyword list updated.
double DeleteSelected() {
  double end = 0;
  Answered([&] {
    Command(app::kDeleteEntryButton, BN_CLICKED);
    UpdateWindow(app::MainWindow().Handle());
    end = NowMs();
  });
  return okAt > 0 ? end - okAt : -1;
}

// The selected entry's first reply edited through the edit button, as a user does before
// pressing the save button (the reply list shows it, and the save writes it).
void EditFirstReply(const std::string& text) {
  typedAnswer = tk::WideFrom936(text);
  app::MainWindow().SetSelection(app::kReplyList, 0);
  Answered([] { Command(app::kEditReplyButton, BN_CLICKED); });
}

}  // namespace

int main(int argc, char** argv) {
  // The sizes to measure: the arguments, or 1,000, 20,000 and 100,000 entries.
  // "--saves": only the figures of saving, adding and deleting an entry; "--editor": only
  // the raw editor's.
  std::vector<int> sizes;
  bool savesOnly = false, editorOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--saves") savesOnly = true;
    else if (std::string(argv[i]) == "--editor") editorOnly = true;
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {1000, 20000, 100000};
  CreateDirectoryA(".\\data", nullptr);
  // The raw editor keeps its working copy in the program's own data folder.
  const std::wstring userData = app::UserFile(L"data");
  const bool madeUserData = CreateDirectoryW(userData.c_str(), nullptr) != 0;
  // Its thesaurus is there already, so the program makes no sample and opens no box about it.
  std::string earlier;
  const bool hadThesaurus = tk::ReadExistingFile(ThesaurusPath(), &earlier) &&
                            GetFileAttributesW(ThesaurusPath().c_str()) != INVALID_FILE_ATTRIBUTES;
  // The program reads its settings beside its executable: they name that thesaurus.
  tk::WriteWholeFile(app::ConfigFile(), std::string("[系统配置]\r\nThesaurus=") + tk::To936(ThesaurusPath()) +
                                            "\r\nForm=0\r\nOptimization=0\r\n");
  tk::WriteWholeFile(ThesaurusPath(), Thesaurus(1000));
  // The deletes and the raw editor's saves leave backups beside it: those of this run go at its end.
  const std::vector<std::wstring> backupsBefore = app::ListBackups(ThesaurusPath());
  const bool madeBackupFolder = GetFileAttributesW(app::BackupFolder(ThesaurusPath()).c_str()) == INVALID_FILE_ATTRIBUTES;
  // A user's folder holds the backups kept already, so that every delete also removes the
  // oldest: the steady state, not a first use.
  CreateDirectoryW(app::BackupFolder(ThesaurusPath()).c_str(), nullptr);
  for (size_t i = 0; i < app::kBackupsKept; ++i) {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\Thesaurus-20200101-0000%02u-000.db", static_cast<unsigned>(i));
    tk::WriteWholeFile(app::BackupFolder(ThesaurusPath()) + name, Thesaurus(20000));
  }
  tk::Initialize();
  if (!app::LoadMainWindow()) {
    std::printf("could not load the main window\n");
    return 1;
  }
  BareWindow bare;
  auto pump = [] { tk::ProcessPendingEvents(); };
  pump();

  std::printf("%-8s %-30s %10s %10s %-30s %7s\n", "entries", "figure", "ms", "base ms", "baseline", "ratio");
  for (int entries : sizes) {
    const std::string text = Thesaurus(entries);
    tk::WriteWholeFile(ThesaurusPath(), text);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, ThesaurusPath().c_str());
    const int runs = entries >= 100000 ? 5 : 11;
    char size[32];
    std::snprintf(size, sizeof size, "%d", entries);
    const std::vector<std::string> rows = app::ReadKeywordList(ThesaurusPath());

    auto load = [] {
      app::LoadKeywordList();
      UpdateWindow(MainItem(app::kKeywordList));
    };
    if (savesOnly || editorOnly) {
      load();
    } else {
      auto list = Paired(runs, pump, load, [&] { bare.FillKeywords(rows); });
      auto listFloor = Paired(runs, pump, load, [&] { bare.FillKeywords(app::ReadKeywordList(ThesaurusPath())); });
      if (SendMessageA(MainItem(app::kKeywordList), LB_GETCOUNT, 0, 0) != entries) {
        std::printf("wrong keyword count\n");
        return 1;
      }
      char label[64];
      Row(size, "load at start-up", list.first, list.second, "bare list box, rows in memory");
      std::snprintf(label, sizeof label, "read+split+bare list (%.1f MB)", static_cast<double>(text.size()) / 1048576.0);
      Row(size, "load at start-up", listFloor.first, listFloor.second, label);
      auto fill = Paired(runs, pump, [&] {
        app::MainWindow().ClearList(app::kKeywordList);
        app::MainWindow().AddItems(app::kKeywordList, rows);
        UpdateWindow(MainItem(app::kKeywordList));
      }, [&] { bare.FillKeywords(rows); });
      Row(size, "keyword list fill alone", fill.first, fill.second, "bare list box, rows in memory");
      auto model = Paired(runs, pump, [&] { app::LoadedThesaurus().Load(ThesaurusPath()); },
                          [&] { app::SplitLines(tk::BytesToText(tk::ReadWholeFile(ThesaurusPath()))); });
      Row(size, "thesaurus into memory alone", model.first, model.second, "read+split");
    }
    // The selected entry lies near the end: the longest lookup.
    const int row = entries - 2;
    const std::string stored = Keyword(row);
    int n = 0;
    if (!savesOnly && !editorOnly) {
      // The floor selects the same row in a bare list box holding the same rows and shows
      // the texts it already holds in bare controls: the least a selection can do. Before
      // each, both lists show the entry above, so that each selection changes what is shown.
      bare.FillKeywords(rows);
      auto texts = [](int r) {
        const std::string k = Keyword(r);
        return std::make_pair(app::UnescapeKeyword(k), app::LoadedThesaurus().Replies(k));
      };
      const auto shown = texts(row), above = texts(row - 1);
      auto moveAway = [&] {
        pump();
        SelectRow(row - 1);
        bare.Select(row - 1, above.first, above.second);
      };
      auto selected = Paired(runs, moveAway, [&] { SelectRow(row); },
                             [&] { bare.Select(row, shown.first, shown.second); });
      Row(size, "select", selected.first, selected.second, "bare list+controls, texts in memory");
    }

    if (!editorOnly) {
      auto saveClick = [] {
        Command(app::kSaveEntryButton, BN_CLICKED);
        UpdateWindow(app::MainWindow().Handle());
      };
      // An edited reply on screen, as the user leaves it before pressing the save button.
      std::string lastEdit, savedEdit;
      auto edited = [&] {
        pump();
        SelectRow(row);
        lastEdit = "改过的回复" + std::to_string(n++);
        EditFirstReply(lastEdit);
        UpdateWindow(app::MainWindow().Handle());
      };
      std::string current = tk::ReadWholeFile(ThesaurusPath());
      auto saved = Paired(runs, edited, [&] {
        saveClick();
        savedEdit = lastEdit;
      }, [&] { FloorSave(current); });
      if (app::LoadedThesaurus().Replies(stored).front() != savedEdit ||
          app::ReadReplies(ThesaurusPath(), stored).front() != savedEdit) {
        std::printf("the saves did not write the edited reply\n");
        return 1;
      }
      Row(size, "save an entry", saved.first, saved.second, "write from memory+flush+rename");
      // A new keyword over the selected entry's replies: one entry more at the end.
      auto newEntry = [&] {
        pump();
        SelectRow(row);
        app::MainWindow().SetText(app::kKeywordBox, "新加的词条" + std::to_string(n++));
        UpdateWindow(app::MainWindow().Handle());
        current = tk::ReadWholeFile(ThesaurusPath());
      };
      auto added = Paired(runs, newEntry, saveClick, [&] { FloorSave(current); });
      Row(size, "add one entry", added.first, added.second, "write from memory+flush+rename");
      if (app::MainWindow().Count(app::kKeywordList) != entries + runs) {
        std::printf("the adds did not each add one row\n");
        return 1;
      }
      // Deleting the entry near the end, beside its floor, alternately.
      std::vector<double> deletes, deleteFloors;
      for (int i = 0; i < runs; ++i) {
        pump();
        SelectRow(row);
        deletes.push_back(DeleteSelected());
        pump();
        current = tk::ReadWholeFile(ThesaurusPath());
        double t0 = NowMs();
        FloorDelete(current);
        deleteFloors.push_back(NowMs() - t0);
      }
      if (app::MainWindow().Count(app::kKeywordList) != entries || *std::min_element(deletes.begin(), deletes.end()) < 0) {
        std::printf("the deletes did not each remove one row\n");
        return 1;
      }
      Row(size, "delete one entry (OK to list)", Median(deletes), Median(deleteFloors), "backup copy+write+flush+rename");
      std::fflush(stdout);
      if (savesOnly) continue;
    }

    // The raw editor: opening beside a bare Scintilla loaded with the file's bytes (to its first
    // paint, and to the end of its wrapping watched the same way); saving beside its own steps
    // done directly: write the copy, three 100 ms pumped waits, replace the thesaurus, fill a
    // bare list box from it.
    std::vector<double> paint, wrapped, save, openFloor, wrapFloor, saveFloor, openUtf8Floor;
    bool grew = true, floorGrew = true, asked = false;
    const std::string before = tk::ReadWholeFile(ThesaurusPath());
    const int editorRuns = entries >= 100000 ? 7 : 9;
    for (int i = 0; i < editorRuns; ++i) {
      pump();
      EditorTimes t = RawEditorOpenAndSave();
      paint.push_back(t.paint);
      wrapped.push_back(t.wrapped);
      save.push_back(t.save);
      grew = grew && t.grew;
      asked = asked || t.asked;
      pump();
      double t0 = NowMs();
      CopyFileW(ThesaurusPath().c_str(), L".\\data\\Thesaurus.ini", FALSE);
      const std::string copy = tk::ReadWholeFile(L".\\data\\Thesaurus.ini");
      HWND text = bare.OpenEditor();
      SendMessageW(text, SCI_APPENDTEXT, copy.size(), reinterpret_cast<LPARAM>(copy.data()));
      ShowWindow(bare.editorFrame, SW_SHOW);
      UpdateWindow(bare.editorFrame);
      double t1 = NowMs();
      // The range at the first paint; only a change after it is the wrapping seen.
      lastRange = ScrollRange(text);
      lastGrowth = t1;
      for (;;) {
        tk::WaitPumped(10, 1, 0);
        if (WrapSettled(text, NowMs())) break;
      }
      wrapFloor.push_back(lastGrowth - t0);
      floorGrew = floorGrew && lastGrowth > t1;
      ShowWindow(bare.editorFrame, SW_HIDE);
      std::string shown(static_cast<size_t>(SendMessageW(text, SCI_GETLENGTH, 0, 0)) + 1, '\0');
      double t2 = NowMs();
      SendMessageW(text, SCI_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(&shown[0]));
      shown.pop_back();
      app::WriteWorkingCopy(L".\\data\\Thesaurus.ini", shown);
      for (int w = 0; w < 3; ++w) tk::WaitPumped(100, 1, 0);
      app::ReplaceThesaurusFile(L".\\data\\Thesaurus.ini", ThesaurusPath());
      bare.FillKeywords(app::ReadKeywordList(ThesaurusPath()));
      double t3 = NowMs();
      openFloor.push_back(t1 - t0);
      saveFloor.push_back(t3 - t2);
      bare.CloseEditor();
      // The same in UTF-8, the text converted by the system (936 to UTF-16 to UTF-8): the
      // program cannot run its editor in code page 936, where Scintilla draws with the "A"
      // text functions that under Wine step with the system's lead bytes, so this is the
      // least its opening must do.
      pump();
      t0 = NowMs();
      CopyFileW(ThesaurusPath().c_str(), L".\\data\\Thesaurus.ini", FALSE);
      const std::string copy936 = tk::ReadWholeFile(L".\\data\\Thesaurus.ini");
      const int units = MultiByteToWideChar(936, 0, copy936.data(), static_cast<int>(copy936.size()), nullptr, 0);
      std::wstring wide(static_cast<size_t>(units), L'\0');
      MultiByteToWideChar(936, 0, copy936.data(), static_cast<int>(copy936.size()), &wide[0], units);
      const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
      std::string utf8(static_cast<size_t>(length), '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], length, nullptr, nullptr);
      text = bare.OpenEditor(SC_CP_UTF8);
      SendMessageW(text, SCI_APPENDTEXT, utf8.size(), reinterpret_cast<LPARAM>(utf8.data()));
      ShowWindow(bare.editorFrame, SW_SHOW);
      UpdateWindow(bare.editorFrame);
      openUtf8Floor.push_back(NowMs() - t0);
      bare.CloseEditor();
      DeleteFileW(L".\\data\\Thesaurus.ini");
    }
    if (asked) {
      std::printf("the raw editor's save asked a question (about a change by another program?)\n");
      return 1;
    }
    if (tk::ReadWholeFile(ThesaurusPath()) != before || GetFileAttributesA(".\\data\\Thesaurus.ini") != INVALID_FILE_ATTRIBUTES) {
      std::printf("the raw editor's save did not take\n");
      return 1;
    }
    Row(size, "raw editor open, first paint", Median(paint), Median(openFloor), "copy + bare Scintilla, painted");
    Row(size, "raw editor open, first paint", Median(paint), Median(openUtf8Floor), "copy+UTF-8+bare Scintilla, painted");
    // The wrapping is seen only through the scroll range growing after the first paint; where
    // it did not (for the program or its floor), the wrapping ended before any figure of it
    // could be taken, and no figure is printed.
    if (grew && floorGrew)
      Row(size, "raw editor open, wrapped", Median(wrapped), Median(wrapFloor), "copy + bare Scintilla, wrapped");
    else
      std::printf("%-8s %-30s (not seen: the scroll range did not grow after the first paint of the %s)\n", size,
                  "raw editor open, wrapped", grew ? "floor" : floorGrew ? "editor" : "editor nor the floor");
    Row(size, "raw editor save", Median(save), Median(saveFloor), "write+3 waits+replace+bare list");
  }
  std::printf("(goals: load at start-up within 1.2 times read+split+bare list at 100,000 entries; adding one entry "
              "within 1.3 times the floor; deleting one within 1.3 times its floor; the raw editor's first paint and "
              "its wrapping within 1.5 times a bare Scintilla's)\n");
  std::fflush(stdout);
  DeleteFileW(app::ConfigFile().c_str());
  for (const std::wstring& backup : app::ListBackups(ThesaurusPath()))
    if (std::find(backupsBefore.begin(), backupsBefore.end(), backup) == backupsBefore.end()) DeleteFileW(backup.c_str());
  if (madeBackupFolder) RemoveDirectoryW(app::BackupFolder(ThesaurusPath()).c_str());
  if (hadThesaurus) tk::WriteWholeFile(ThesaurusPath(), earlier);
  else DeleteFileW(ThesaurusPath().c_str());
  if (madeUserData) RemoveDirectoryW(userData.c_str());
  tk::EndProgram(0);
}
