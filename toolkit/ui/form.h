#pragma once
// Windows built from tables of controls. Texts are code page 936 byte strings; geometry is
// in pixels at 96 DPI: the form's outer size, controls in client coordinates (inside a group
// box: measured from the group box). On a screen of another DPI every figure is scaled to it,
// the font is the system's at that DPI, and a label whose text would not fit grows to fit.
// A window always lies inside the work area: one larger than it is cut to it and scrolls.
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/beside.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"

namespace tk {

enum class Kind {
  GroupBox, ListBox, Label, VerticalLabel, Edit, PushButton, FlatButton, CheckBox, RadioBox,
  LinkLabel, PictureBox, HorizontalLine, ProgressBar,
  Custom  // a control of a registered window class named by ControlDef::windowClass
};

// Control flags.
enum : unsigned {
  kMultiLine = 1u << 0,   // edit: several lines, Enter starts a new line
  kVScroll = 1u << 1,     // edit: vertical scroll bar
  kReadOnly = 1u << 2,    // edit: not editable
  kNumbers = 1u << 3,     // edit: digits only
  kNoAddress = 1u << 4,   // link label that opens nothing by itself
  kFirstInGroup = 1u << 5, // radio box: starts a new group of radio boxes
  kTypeAhead = 1u << 6,    // list box: typed characters go to FormLayout::typeAhead
  kCueText = 1u << 7,      // one-line edit: the caption is the grey cue shown while it is empty
  kCentred = 1u << 8       // label: text centred in its place (a label that grows keeps its centre)
};

struct ControlDef {
  int id;               // unique in the form, >= 100 (1 and 2 are the dialog keys' ids)
  Kind kind;
  const char* caption;  // picture box: "#<bitmap resource id>"; link label: also its address
                        // unless `address` is given
  int x, y, width, height;
  int group = 0;        // id of the group box the geometry is measured from, or 0
  unsigned flags = 0;
  const char* windowClass = nullptr;  // Kind::Custom only
  const char* address = nullptr;      // link label: the address opened, when not its caption
};

class Form;
// Handlers may carry their own state (a lambda's captures) instead of reaching for globals.
using Handler = std::function<void(Form&)>;

enum class Event {
  Clicked,        // buttons, check and radio boxes, link labels, menu items
  DoubleClicked,  // list box row
  Selected,       // list box selection changed by the user
  MouseDown,      // left mouse button pressed on the control
  Tick,           // timer with this id
  Changed,        // edit: its text changed (by the user or by SetText)
};

struct EventDef {
  int id;
  Event event;
  Handler handler;
};

// One menu bar entry: level 0 opens a top-level menu, level 1 is an item of the last one.
struct MenuDef {
  int level;
  int id;            // 0 for a top-level menu or a separator
  const char* text;  // nullptr: separator
  bool checkable = false;
};

struct FormLayout {
  std::string caption;
  int width = 0, height = 0;  // outer size
  std::vector<ControlDef> controls;
  std::vector<EventDef> events;
  std::vector<MenuDef> menu;
  Handler created = nullptr;              // after the controls exist and the form is shown
  // The created handler runs before the form is shown, and the form paints from the event loop
  // like any window: a window whose handler fills it answers from the moment it is visible.
  bool createdBeforeShown = false;
  // Runs once from the event loop after the form first shows and has had its first paint:
  // the place for start-up work the window does not need in order to show and answer.
  Handler shown = nullptr;
  std::function<bool(Form&)> mayClose;    // close box: false refuses the close
  Handler closing = nullptr;              // the form is about to be destroyed (any way)
  bool escapeCloses = false;              // Esc closes the form as its close box does
  // An icon in the notification area while the form is loaded: the form's icon, its caption
  // as the tip. A click with the left button fires `trayClicked`; the right button opens
  // `trayMenu` (level 1 items and separators), after `trayMenuOpening` has run, and its items
  // fire their Clicked events as menu bar items do. The icon comes back when the shell
  // restarts, and goes with the window or when the program ends.
  bool trayIcon = false;
  Handler trayClicked = nullptr;
  Handler trayMenuOpening = nullptr;
  std::vector<MenuDef> trayMenu;
  // A list box with kTypeAhead: a typed character (its code page 936 bytes; a double-byte
  // character typed on the keyboard comes as two calls of one byte, one from the IME as one
  // call) and the selected row (-1 for none); returns the row to select (the list's Selected
  // event follows) or -1 to leave the selection.
  std::function<int(Form&, int id, const std::string& typed, int current)> typeAhead;
  // A key pressed in the form (any control of it has the focus): the focused control's id (0
  // for none of the table's), the virtual key and whether Ctrl is held; true when taken.
  std::function<bool(Form&, int focused, UINT key, bool ctrl)> keyDown;
  int iconId = 0;                         // icon resource of the module, or 0
  bool minimizeBox = false;
  // Where the window first appears: centred on the screen, or in the bottom right corner of
  // the work area (keeping the screen centre free).
  bool bottomRight = false;
};

class Form {
public:
  explicit Form(FormLayout layout);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates and shows the window; its created handler has run when this returns. Modal:
  // the owner is disabled and the call returns after the window has closed.
  bool Load(HWND owner, bool modal);
  // Closes the window (no may-close query).
  void Close();
  bool IsLoaded() const { return hwnd_ != nullptr; }
  HWND Handle() const { return hwnd_; }
  HWND Item(int id) const;

  // Runs `task` on the form's GUI thread, after the messages already queued there; callable
  // from any thread. This is the one way other threads reach the window: a worker posts a
  // closure that calls the setters below. Tasks still queued when the window goes are
  // dropped; so is a task posted while it is not loaded.
  void Post(std::function<void()> task);
  // Post, then waits until the task has run (true) or was dropped (false). On the form's own
  // thread the task runs at once.
  bool PostAndWait(std::function<void()> task);

  // Everything below runs on the form's GUI thread. id 0 is the form itself.
  std::string Text(int id) const;
  // The text as the control holds it, characters that code page 936 lacks included.
  std::wstring WideText(int id) const;
  void SetText(int id, const std::string& text);
  bool Visible(int id) const;
  void SetVisible(int id, bool visible);
  void SetCursor(int id, const std::string& cursorFileBytes);  // empty bytes: standard arrow
  // Gives the control the keyboard focus; an edit's whole text is selected.
  void Focus(int id);
  int Check(int id) const;
  void SetCheck(int id, int checked);
  void SetTimerPeriod(int timerId, UINT milliseconds);  // 0 stops the timer
  UINT TimerPeriod(int timerId) const;
  int MenuChecked(int id) const;             // menu bar items, then the tray menu's
  void SetMenuChecked(int id, int checked);  // the item of that id in either menu
  int Progress(int id) const;
  void SetProgress(int id, int position);

  // List boxes.
  int Selection(int id) const;  // -1 for none
  void SetSelection(int id, int index);
  int Count(int id) const;
  std::string ItemText(int id, int index) const;
  void AddItem(int id, const std::string& text);
  void AddItems(int id, const std::vector<std::string>& texts);  // one redraw for all
  void AddItems(int id, const std::vector<std::string_view>& texts);
  void AddItems(int id, const WideTexts& texts);  // converted already
  void SetItemText(int id, int index, const std::string& text);  // keeps selection and scroll
  void DeleteItem(int id, int index);
  // Rows [first, first + removed) give way to `inserted`, with one redraw; selection is lost.
  void ReplaceItems(int id, int first, int removed, const std::vector<std::string>& inserted);
  void ReplaceItems(int id, int first, int removed, const std::vector<std::string_view>& inserted);
  void ClearList(int id);

  // The event loop hands over characters typed into a kTypeAhead list box; true when taken.
  bool TakeTypedCharacter(const MSG& msg);
  // ... and key presses for FormLayout::keyDown; true when taken.
  bool TakeKey(const MSG& msg);
  // The event loop scrolls a control of a scrolling form into sight once it has the focus.
  void KeepInView(HWND control);

  const FormLayout& Layout() const { return layout_; }
  static WNDPROC WindowProcedure() { return WindowProc; }

private:
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT HandleMessage(UINT, WPARAM, LPARAM);
  void CreateControls();
  void CreateMenuBar();
  // The notification-area icon (notify_icon.cpp).
  void AddTrayIcon();
  // The icon added on a thread of its own (the shell library's load and the shell's answer
  // take a while) while the form goes on making its window; the end waits for it and keeps
  // the answer. AddTrayIcon does both at once.
  void StartAddingTrayIcon();
  void EndAddingTrayIcon();
  void RemoveTrayIcon();
  void HandleTrayMessage(LPARAM mouseMessage);
  void Fire(int id, Event event);
  bool HasHandler(int id, Event event) const;
  const ControlDef* DefOf(int id) const;
  void Destroy();
  void RunPostedTasks();
  int Scaled(int value96) const;
  RECT PlaceOf(const ControlDef& c) const;  // in the client area, at the form's DPI
  void MakeFonts();
  HFONT FontOf(const ControlDef& c) const;
  void FitToText(const ControlDef& c, HWND h);
  // How wide a one-line label may grow: up to the next control on its row or the form's edge.
  int RoomToTheRight(HWND h) const;
  // A picture box's bitmap ("#<resource id>"), scaled to the form's DPI.
  void ShowPicture(const ControlDef& c, HWND h);
  // The window moved to a screen of another DPI: fonts, places and sizes follow.
  void ApplyDpi(int dpi, const RECT& suggested);
  // Where the window first appears with that outer size, inside the work area.
  POINT FirstPlace(SIZE outer, const RECT& work) const;
  // A window of `wanted` outer size that the work area cannot hold is cut to it and scrolls
  // over its controls (bars only in the directions that need one); returns its outer size.
  SIZE FitToWorkArea(SIZE wanted, const RECT& work);
  void OnScroll(int bar, int code);
  void ScrollTo(int x, int y);

  FormLayout layout_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
  MenuHandle trayMenu_;
  bool trayShown_ = false;
  std::unique_ptr<Beside> trayAdding_;
  bool trayAdded_ = false;  // the worker's answer, read once it has been joined
  bool modal_ = false;
  int dpi_ = 96;
  SIZE content_{};   // the client area the layout asks for, at the form's DPI
  POINT scroll_{};   // how far that area is scrolled in the window
  std::map<int, HWND> items_;
  // The form's own cursor under hwnd_; controls given the same cursor file share one cursor.
  std::map<HWND, std::shared_ptr<const CursorHandle>> cursors_;
  std::string lastCursorBytes_;
  std::shared_ptr<const CursorHandle> lastCursor_;
  std::map<int, UINT> timers_;
  FontHandle font_, linkFont_;
  IconHandle bigIcon_, smallIcon_;
  std::vector<BitmapHandle> pictures_;
  // Posted tasks and the window they are for, shared with other threads under postLock_.
  CriticalSection postLock_;
  std::deque<std::function<void()>> posted_;
  HWND postTarget_ = nullptr;
  bool wakePending_ = false;
};

// Prepares the toolkit (window class, common controls); Load does it too.
void Initialize();

// Keeps the module's forms apart from other windows of the process.
bool IsForm(HWND hwnd);
// True when the window is a form of any program built on this toolkit (another process's too).
bool IsFormClass(HWND hwnd);

// The message a form's notification-area icon sends it (wParam the icon's id, kTrayIconId;
// lParam the mouse message), as the shell sends it.
UINT TrayMessage();
constexpr UINT kTrayIconId = 1;
// Removes every form's notification-area icon; EndProgram calls it before the process ends.
void RemoveTrayIcons();

}  // namespace tk
