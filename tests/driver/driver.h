#pragma once
// End-to-end driver: runs a program of ours in a folder laid out like an installation and
// works its windows from outside, as a user would, through ordinary Win32 messages.
//
// Texts are code page 936 byte strings (A functions). Everything that waits takes a
// time-out in milliseconds (kTimeout by default) and polls every kPollMs; nothing here
// throws. Messages posted to another process are asynchronous: after a click or a menu
// command, wait for its visible outcome (WaitUntil, App::Wait, WaitMessageBox) or call
// Settle before reading state that must not have changed.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver/hook_protocol.h"

namespace drv {

constexpr DWORD kTimeout = 10000;  // generous: only meant to catch a hang
constexpr DWORD kPollMs = 20;

// The main window's caption starts with this.
constexpr char kMainCaptionPrefix[] = "Repliqo(网络营销、聊天达人必备) - ";
// Message box parts as the system builds them.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr char kDialogClass[] = "#32770";

// ---- Environment and files --------------------------------------------------------------

std::string EnvVar(const char* name);  // empty when unset
std::string StageDir();                // REPLIQO_STAGE: the installed program folder
std::string WorkDir();                 // REPLIQO_WORK: this test's own folder
std::string TestBinDir();              // REPLIQO_TEST_BIN: auxiliary test programs
std::string JoinPath(const std::string& folder, const std::string& relative);

bool FileExists(const std::string& path);  // a file or a folder
bool IsFolder(const std::string& path);
std::string ReadFileBytes(const std::string& path);  // empty when missing
// Creates or replaces the file, making missing parent folders.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Removes a file or a whole folder tree; true when nothing is left.
bool RemovePath(const std::string& path);
// Copies a file or a folder tree; the target's parent folders are made.
bool CopyTree(const std::string& from, const std::string& to);

// ---- Waiting ------------------------------------------------------------------------------

// Polls the predicate every kPollMs until it holds (true) or the time-out passes (false).
bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs = kTimeout);

// Returns once the thread that owns the window has handled every message posted to it
// before this call, and what those handlers posted in turn (a handler that opened a modal
// window counts as handled). False when the thread did not answer in time.
bool Settle(HWND anyWindowOfThread, DWORD timeoutMs = kTimeout);

// ---- Installation -------------------------------------------------------------------------

// A fresh copy of the program folder under the work folder (a new unique name each time),
// removed again on destruction. Where the folder has defaults\, the user's files are put in
// place from it, as the program's first start does. Relative paths are like "config.ini", "data\\Thesaurus.db".
// Declare it before the App that runs in it, so that the program is ended first.
class Installation {
public:
  explicit Installation(const std::string& source = StageDir());
  ~Installation();  // removes the folder (waits a little for a process still closing)
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  bool Ok() const { return ok_; }  // the copy succeeded
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& relative) const;
  bool Write(const std::string& relative, const std::string& bytes) const;  // makes folders
  // A file, a folder tree, or every match of a pattern such as "res\\*.cur".
  bool Remove(const std::string& relative) const;
  std::string Read(const std::string& relative) const;                       // empty if missing
  bool Exists(const std::string& relative) const;
  // INI values through the profile functions (empty when missing).
  std::string IniRead(const std::string& relative, const std::string& section, const std::string& key) const;
  bool IniWrite(const std::string& relative, const std::string& section, const std::string& key,
                const std::string& value) const;
  void Keep() { keep_ = true; }  // leave the folder behind for inspection

private:
  std::string dir_;
  bool ok_ = false;
  bool keep_ = false;
};

// ---- Finding windows ----------------------------------------------------------------------

// What a window must look like; unset fields match anything. Visible windows only unless
// AnyVisibility(). Chain: Match().Class("#32770").Owner(main).
struct Match {
  std::optional<std::string> text;    // caption or control text, exact
  std::optional<std::string> prefix;  // caption or control text starts with
  std::optional<std::string> cls;     // window class, exact (case-insensitive)
  std::optional<HWND> owner;          // GW_OWNER (nullptr: unowned)
  std::optional<int> id;              // control id
  bool visibleOnly = true;

  Match& Text(std::string t) { text = std::move(t); return *this; }
  Match& Prefix(std::string t) { prefix = std::move(t); return *this; }
  Match& Class(std::string c) { cls = std::move(c); return *this; }
  Match& Owner(HWND o) { owner = o; return *this; }
  Match& Id(int i) { id = i; return *this; }
  Match& AnyVisibility() { visibleOnly = false; return *this; }
  bool operator()(HWND hwnd) const;
};

// Top-level windows of a process in z-order (topmost first).
std::vector<HWND> TopWindows(DWORD processId, bool visibleOnly = true);
HWND FindTopWindow(DWORD processId, const Match& match);  // nullptr when none
HWND WaitTopWindow(DWORD processId, const Match& match, DWORD timeoutMs = kTimeout);
// Top-level windows whose owner is the window (modal windows, message boxes).
std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly = true);
// True once the window is destroyed or hidden.
bool WaitClosed(HWND hwnd, DWORD timeoutMs = kTimeout);
bool WaitVisible(HWND hwnd, bool visible, DWORD timeoutMs = kTimeout);

// ---- Window and control properties --------------------------------------------------------

std::string Text(HWND hwnd);       // WM_GETTEXT: caption, label or edit content
// The caption the system keeps for another process's window, read without waiting for the
// window's thread (which may be busy).
std::string StoredCaption(HWND hwnd);
std::string ClassName(HWND hwnd);
int ControlId(HWND hwnd);
bool IsVisible(HWND hwnd);         // the window and all its parents are shown
bool IsEnabled(HWND hwnd);
LONG Style(HWND hwnd);
RECT ScreenRect(HWND hwnd);        // outer rectangle, screen coordinates
RECT RectInParent(HWND hwnd);      // outer rectangle in the parent's client coordinates
// Outer rectangle measured from the reference's outer top-left corner (e.g. a control
// inside a group box that is a sibling, not its parent).
RECT RectRelativeTo(HWND hwnd, HWND reference);
SIZE OuterSize(HWND hwnd);         // width and height including the frame
RECT ClientRect(HWND hwnd);        // client area (left, top are 0)
RECT ClientScreenRect(HWND hwnd);  // client area in screen coordinates
RECT WorkArea(HWND hwnd);          // the work area of the monitor the window is on
HWND Owner(HWND hwnd);             // GW_OWNER

// Child controls (all descendants, depth first) in z-order.
std::vector<HWND> Children(HWND parent);
// By control id: a direct child first, then any descendant; nullptr when none.
HWND Control(HWND parent, int id);
HWND FindControl(HWND parent, const Match& match, int nth = 0);
HWND WaitControl(HWND parent, const Match& match, DWORD timeoutMs = kTimeout);

int CheckState(HWND button);  // BM_GETCHECK: 0 unchecked, 1 checked, 2 indeterminate, -1 error
int ProgressPosition(HWND progress);  // PBM_GETPOS, -1 on error
std::pair<int, int> ProgressRange(HWND progress);  // PBM_GETRANGE: low, high

// ---- Acting on controls (posted, so the call returns at once) -----------------------------

// False, doing nothing, when the control or its window is hidden or disabled (a user could
// not click it either).
bool Click(HWND button);                       // BM_CLICK
bool MouseClick(HWND hwnd);                    // left button down and up at its centre
bool MouseClickAt(HWND hwnd, int x, int y);    // client coordinates
bool MouseDown(HWND hwnd);                     // left button down only, at its centre
bool PressKey(HWND hwnd, UINT virtualKey);     // key down and up to the window
// Types ASCII characters one by one (WM_CHAR), so that the control's own filter applies
// (e.g. an edit for whole numbers); false for any byte above 127, use SetText for those.
bool TypeKeys(HWND hwnd, const std::string& ascii);
// Types the text (code page 936) as a user's input method delivers it to a Unicode window:
// one message per UTF-16 unit, WM_CHAR or WM_IME_CHAR (which the window's default handling
// turns into WM_CHAR), posted in order.
bool TypeUnicode(HWND hwnd, const std::string& text, UINT message = WM_CHAR);
bool SetText(HWND hwnd, const std::string& text);  // WM_SETTEXT, synchronous
// Moves the window's own scroll bar (bar SB_VERT or SB_HORZ) as a click on it does, e.g.
// SB_BOTTOM; false when the window has no such bar.
bool ScrollBy(HWND window, int bar, int code);
// Posts WM_CLOSE (the program's own close path).
bool Close(HWND hwnd);
// The close box / window menu "Close": WM_SYSCOMMAND SC_CLOSE.
bool CloseBox(HWND hwnd);

// ---- List boxes ---------------------------------------------------------------------------

int ListCount(HWND list);  // -1 on error
std::string ListItem(HWND list, int row);
std::vector<std::string> ListItems(HWND list);
int ListSelection(HWND list);  // -1 for none
int ListTopIndex(HWND list);   // first visible row (scroll position)
// Selects the row and notifies the parent (LBN_SELCHANGE), as a click on the row does.
bool SelectRow(HWND list, int row);
// A double-click on the row: selects it (when not yet selected), then LBN_DBLCLK.
bool DoubleClickRow(HWND list, int row);
// The same as the user's clicks arrive: posted behind whatever the window has not taken yet,
// so that it overtakes nothing (DoubleClickRow's selection is sent, and goes first).
bool DoubleClickRowInTurn(HWND list, int row);

// ---- Menus (read through a message hook placed in the program when needed) ----------------

struct MenuItem {
  std::string text;  // as created, with '&' and any "\t..." part
  UINT id = 0;
  bool separator = false;
  bool checked = false;
  bool disabled = false;  // grayed or disabled
  std::vector<MenuItem> items;  // a pop-up's items
};

// The menu bar of a top-level window; nullopt when it has none or it cannot be read.
std::optional<std::vector<MenuItem>> ReadMenuBar(HWND window, DWORD timeoutMs = kTimeout);
// An item by its texts from the bar down, e.g. {"&T.工具", "系统设置"}; nullptr when absent.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& bar, const std::vector<std::string>& path);
// Checked state of an item; nullopt when the menu or the item cannot be found.
std::optional<bool> MenuChecked(HWND window, const std::vector<std::string>& path);
// Chooses the item: posts WM_COMMAND with its id. False when absent, disabled, a pop-up,
// or the window is disabled.
bool InvokeMenu(HWND window, const std::vector<std::string>& path);

// ---- The notification-area icon ------------------------------------------------------------

// True while the shell holds the window's icon of that id.
bool TrayIconShown(HWND owner, UINT iconId = 1);
// What the shell posts the icon's window for a mouse message (WM_LBUTTONUP, ...) on it.
bool SendTrayMouse(HWND owner, UINT callbackMessage, UINT mouseMessage, UINT iconId = 1);
// The right button on the icon: waits for the pop-up menu and reads its items inside the
// program (the menu stays open; its window in *menuWindow). nullopt when no menu came.
std::optional<std::vector<MenuItem>> OpenTrayMenu(HWND owner, UINT callbackMessage, HWND* menuWindow = nullptr,
                                                 UINT iconId = 1, DWORD timeoutMs = kTimeout);
// Opens the icon's menu and chooses the item of that text: the menu closes, and its command
// goes to the owner. False when the menu or the item is not there.
bool ChooseTrayMenuItem(HWND owner, UINT callbackMessage, const std::string& text, UINT iconId = 1,
                        DWORD timeoutMs = kTimeout);

// ---- Texts in their fonts (measured inside the program through the message hook) ------

struct TextFit {
  int id = 0;
  unsigned kind = 0;  // hook::TextKind: label, vertical label, button, check or radio box, group, none
  std::string text;
  SIZE room{};        // the control's client area
  SIZE needed{};      // what the text takes in the control's font, laid out as the control does
  RECT box{};         // the control on the screen
  RECT drawn{};       // its text on the screen, as far as the control shows it
  int order = 0;      // among siblings, a lower order lies above
  bool direct = false;  // a child of the window itself
  bool Fits() const { return needed.cx <= room.cx && needed.cy <= room.cy; }
  bool HasText() const { return kind != hook::kNoText; }
};
// Every visible control with a text in the window (all descendants); nullopt when the
// program did not answer.
std::optional<std::vector<TextFit>> ReadTextFits(HWND window, DWORD timeoutMs = kTimeout);
// The same, with the window's own controls that show no text (edits, lists, pictures, lines).
std::optional<std::vector<TextFit>> ReadControls(HWND window, DWORD timeoutMs = kTimeout);
// Where a text meets a neighbour: another control's text drawn over it, or a sibling above it
// in the z-order lying over part of it (that sibling paints its background there). One line
// for each, naming both controls; empty when every text stands free.
std::vector<std::string> TextOverlaps(const std::vector<TextFit>& controls);

// Announces to the window, inside the program, that it now lies on a screen of `dpi` instead
// of `fromDpi` (WM_DPICHANGED with its outer size scaled to it), as the system does when the
// window moves to another monitor; returns once the window has handled it.
bool SimulateDpiChange(HWND window, int dpi, int fromDpi, DWORD timeoutMs = kTimeout);

// Saves the window as the screen shows it, as a 24-bit BMP file; false when it could not.
bool SaveScreenshot(HWND window, const std::string& path);

// ---- Message boxes and input boxes --------------------------------------------------------

struct MessageBoxInfo {
  HWND box = nullptr;  // nullptr: none found
  std::string title;
  std::string text;
  HWND owner = nullptr;
  std::vector<int> buttons;  // ids of the buttons shown, e.g. IDOK, IDCANCEL
  bool HasButton(int id) const;
  explicit operator bool() const { return box != nullptr; }
};
bool IsMessageBox(HWND hwnd);  // a dialog with the system's message text static
MessageBoxInfo ReadMessageBox(HWND box);

struct InputBoxInfo {
  HWND box = nullptr;
  std::string title;
  std::string prompt;  // the first label's text
  std::string text;    // the edit's content
  HWND owner = nullptr;
  HWND edit = nullptr;
  explicit operator bool() const { return box != nullptr; }
};
bool IsInputBox(HWND hwnd);  // a dialog with an edit box
InputBoxInfo ReadInputBox(HWND box);

// Presses the dialog's button (IDOK, IDCANCEL, IDYES, IDNO, ...) by a posted click.
bool PressButton(HWND dialog, int id);
// Presses the button, then waits until the dialog is gone.
bool Answer(HWND dialog, int id, DWORD timeoutMs = kTimeout);
// Esc / Enter to the dialog's focused control (the dialog itself when focus lies elsewhere):
// Esc cancels, Enter presses the default button.
bool PressEsc(HWND dialog);
bool PressEnter(HWND dialog);
// Replaces the text of the input box's edit.
bool TypeInto(HWND inputBox, const std::string& text);

// ---- A program under test -----------------------------------------------------------------

class App {
public:
  App() = default;
  ~App();  // kills the process when still running
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Starts the program with the folder as working directory; false when it cannot start or
  // the program this object started is still running (once it has ended, it starts anew).
  bool Start(const std::string& exePath, const std::string& workDir, const std::string& arguments = "");
  // The same for paths of any letters (a folder name the code page lacks).
  bool Start(const std::wstring& exePath, const std::wstring& workDir, const std::wstring& arguments = L"");
  // Repliqo.exe of the installation, in its folder.
  bool Start(const Installation& installation) {
    return Start(installation.Path("Repliqo.exe"), installation.Dir());
  }

  DWORD ProcessId() const { return pid_; }
  HANDLE Process() const { return process_; }
  bool Running() const;
  bool WaitExit(DWORD timeoutMs = kTimeout);
  DWORD ExitCode() const;  // STILL_ACTIVE (259) while running
  void Kill();

  // Waits for the visible top-level window whose caption starts with the prefix and keeps
  // it as Main(); nullptr on time-out (or when the process ended).
  HWND WaitMainWindow(const std::string& captionPrefix = kMainCaptionPrefix, DWORD timeoutMs = kTimeout);
  HWND Main() const { return main_; }

  std::vector<HWND> Windows(bool visibleOnly = true) const { return TopWindows(pid_, visibleOnly); }
  HWND Find(const Match& match) const { return FindTopWindow(pid_, match); }
  HWND Wait(const Match& match, DWORD timeoutMs = kTimeout) const {
    return WaitTopWindow(pid_, match, timeoutMs);
  }
  // The visible message box / input box of the process (the topmost when several).
  MessageBoxInfo FindMessageBox() const;
  MessageBoxInfo WaitMessageBox(DWORD timeoutMs = kTimeout) const;
  InputBoxInfo FindInputBox() const;
  InputBoxInfo WaitInputBox(DWORD timeoutMs = kTimeout) const;

private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD pid_ = 0;
  HWND main_ = nullptr;
};

}  // namespace drv
