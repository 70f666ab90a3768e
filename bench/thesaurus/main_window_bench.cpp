// Main-window figures on generated thesauri, the real main window loaded in this process and
// worked through its own event handling, each beside a baseline of the same run: the keyword
// list beside adding the same rows to a bare list box, selecting and saving an entry beside
// the store calls and bare controls doing the same (goal: under 50 ms at 20,000 entries), and the raw editor's
// open and save beside a bare edit box and the save's own steps done directly.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/wait_pumped.h"
#include "app/shell/main_window.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/raw_editor.h"
#include "app/thesaurus/store.h"
#include "bench/thesaurus/bench_timing.h"
#include "bench/thesaurus/generated_thesaurus.h"
#include "toolkit/events.h"
#include "toolkit/files.h"

namespace {

constexpr const char* kPath = ".\\data\\Thesaurus.db";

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
    editor = Child("EDIT", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 336, 272);
    SendMessageA(editor, EM_SETLIMITTEXT, 0, 0);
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
  // What showing an entry puts on screen.
  void Show(const std::string& keywordText, const std::vector<std::string>& replyRows) {
    SetWindowTextA(keyword, keywordText.c_str());
    Fill(replies, replyRows);
    UpdateWindow(frame);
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

// The raw editor opened from the menu; once its window is up, the save button is clicked.
struct EditorTimes {
  double open = 0, save = 0;
};
EditorTimes editorTimes;
double editorClickAt = 0;

BOOL CALLBACK FindEditor(HWND hwnd, LPARAM found) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (IsWindowVisible(hwnd) && std::string(caption) == "数据库编辑器") {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK ClickSave(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND editor = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindEditor, reinterpret_cast<LPARAM>(&editor));
  if (!editor) return;
  KillTimer(nullptr, timer);
  editorClickAt = NowMs();
  SendMessageA(GetDlgItem(editor, app::kEditorSave), BM_CLICK, 0, 0);
  editorTimes.save = NowMs() - editorClickAt;
}

EditorTimes RawEditorSave() {
  editorTimes = {};
  SetTimer(nullptr, 0, 1, ClickSave);
  double start = NowMs();
  SendMessageA(app::MainWindow().Handle(), WM_COMMAND, MAKEWPARAM(app::kMenuRawEditor, 0), 0);
  editorTimes.open = editorClickAt - start;
  return editorTimes;
}

}  // namespace

int main() {
  CreateDirectoryA(".\\data", nullptr);
  tk::WriteWholeFile(".\\config.ini", "[系统配置]\r\nThesaurus=.\\data\\Thesaurus.db\r\nForm=0\r\nOptimization=0\r\n");
  tk::WriteWholeFile(kPath, Thesaurus(1000));
  tk::Initialize();
  if (!app::LoadMainWindow()) {
    std::printf("could not load the main window\n");
    return 1;
  }
  BareWindow bare;
  auto pump = [] { tk::ProcessPendingEvents(); };
  pump();

  std::printf("%-8s %-30s %10s %10s %-30s %7s\n", "entries", "figure", "ms", "base ms", "baseline", "ratio");
  for (int entries : {1000, 20000, 100000}) {
    const std::string text = Thesaurus(entries);
    tk::WriteWholeFile(kPath, text);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, kPath);
    const int runs = entries >= 100000 ? 5 : 11;
    char size[32];
    std::snprintf(size, sizeof size, "%d", entries);
    const std::vector<std::string> rows = app::ReadKeywordList(kPath);

    auto load = [] {
      app::LoadKeywordList();
      UpdateWindow(MainItem(app::kKeywordList));
    };
    auto list = Paired(runs, pump, load, [&] { bare.FillKeywords(rows); });
    auto listFloor = Paired(runs, pump, load, [&] { bare.FillKeywords(app::ReadKeywordList(kPath)); });
    if (SendMessageA(MainItem(app::kKeywordList), LB_GETCOUNT, 0, 0) != entries) {
      std::printf("wrong keyword count\n");
      return 1;
    }
    char label[64];
    Row(size, "keyword list", list.first, list.second, "bare list box, rows in memory");
    std::snprintf(label, sizeof label, "read+split+bare list (%.1f MB)", static_cast<double>(text.size()) / 1048576.0);
    Row(size, "keyword list", listFloor.first, listFloor.second, label);

    // The selected entry lies near the end: the longest lookup.
    const int row = entries - 2;
    const std::string stored = Keyword(row);
    int n = 0;
    auto storeSelect = [&] { bare.Show(app::UnescapeKeyword(stored), app::ReadReplies(kPath, stored)); };
    // An edited reply on screen, as the user leaves it before pressing the save button.
    auto edited = [&] {
      pump();
      SelectRow(row);
      app::MainWindow().SetItemText(app::kReplyList, 0, "改过的回复" + std::to_string(n++));
    };
    auto saveClick = [] {
      Command(app::kSaveEntryButton, BN_CLICKED);
      UpdateWindow(app::MainWindow().Handle());
    };
    auto storeSave = [&] {
      app::SaveEntry(kPath, app::UnescapeKeyword(stored), {"改过的回复" + std::to_string(n++), "稍等片刻", ""});
      bare.FillKeywords(app::ReadKeywordList(kPath));
      bare.Show("", {});
    };
    // The profile functions parse a file afresh while it is less than about two seconds old.
    auto fresh = Paired(runs, [&] { edited(); saveClick(); }, [&] { SelectRow(row); }, storeSelect);
    Row(size, "select right after a save", fresh.first, fresh.second, "store read + bare controls");
    Sleep(2300);
    SelectRow(row);
    auto settled = Paired(runs, pump, [&] { SelectRow(row); }, storeSelect);
    Row(size, "select, file settled", settled.first, settled.second, "store read + bare controls");
    auto saved = Paired(runs, edited, saveClick, storeSave);
    Row(size, "save right after a save", saved.first, saved.second, "store save + bare controls");
    // A user's pause between two saves: the file has settled and is parsed already.
    auto settledSave = Paired(5, [&] { edited(); Sleep(2300); }, saveClick, storeSave);
    Row(size, "save, file settled", settledSave.first, settledSave.second, "store save + bare controls");
    if (app::MainWindow().Count(app::kKeywordList) != entries) {
      std::printf("the save added a row\n");
      return 1;
    }

    // The raw editor: opening beside showing the file in a bare edit box; saving beside its
    // own steps done directly: write the copy, three 100 ms pumped waits, replace the
    // thesaurus, fill a bare list box from it.
    std::vector<double> open, save, openFloor, saveFloor;
    const std::string before = tk::ReadWholeFile(kPath);
    const int editorRuns = entries >= 100000 ? 3 : 5;
    for (int i = 0; i < editorRuns; ++i) {
      pump();
      EditorTimes t = RawEditorSave();
      open.push_back(t.open);
      save.push_back(t.save);
      pump();
      double t0 = NowMs();
      CopyFileA(kPath, ".\\data\\Thesaurus.ini", FALSE);
      SetWindowTextA(bare.editor, tk::BytesToText(tk::ReadWholeFile(".\\data\\Thesaurus.ini")).c_str());
      double t1 = NowMs();
      std::string shown(static_cast<size_t>(GetWindowTextLengthA(bare.editor)) + 1, '\0');
      shown.resize(static_cast<size_t>(GetWindowTextA(bare.editor, &shown[0], static_cast<int>(shown.size()))));
      app::WriteWorkingCopy(".\\data\\Thesaurus.ini", shown);
      for (int w = 0; w < 3; ++w) tk::WaitPumped(100, 1, 0);
      app::ReplaceThesaurusFile(".\\data\\Thesaurus.ini", kPath);
      bare.FillKeywords(app::ReadKeywordList(kPath));
      double t2 = NowMs();
      openFloor.push_back(t1 - t0);
      saveFloor.push_back(t2 - t1);
    }
    if (tk::ReadWholeFile(kPath) != before || GetFileAttributesA(".\\data\\Thesaurus.ini") != INVALID_FILE_ATTRIBUTES) {
      std::printf("the raw editor's save did not take\n");
      return 1;
    }
    Row(size, "raw editor open", Median(open), Median(openFloor), "copy + bare edit box text");
    Row(size, "raw editor save", Median(save), Median(saveFloor), "write+3 waits+replace+bare list");
  }
  std::printf("(goals: the keyword list within 2 times read+split+bare list; selecting and saving under 50 ms "
              "at 20,000 entries)\n");
  std::fflush(stdout);
  tk::EndProgram(0);
}
