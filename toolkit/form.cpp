#include "toolkit/form.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "toolkit/cursor.h"
#include "toolkit/files.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tk {

namespace {

constexpr char kFormClass[] = "RepliqoForm";
constexpr UINT kSetTextMessage = WM_APP + 1;   // wParam id, lParam new std::string
constexpr UINT kSetTimerMessage = WM_APP + 2;  // wParam timer id, lParam period
constexpr UINT kSetProgressMessage = WM_APP + 3;
constexpr UINT kSetVisibleMessage = WM_APP + 4;

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

HFONT UiFont() {
  static HFONT font = [] {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return CreateFontIndirectA(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

void RegisterFormClass(WNDPROC windowProc) {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  registered = RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

struct ControlClass {
  const char* className;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(const ControlDef& c) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (c.kind) {
    case Kind::GroupBox: return {"BUTTON", child | BS_GROUPBOX, WS_EX_TRANSPARENT};
    case Kind::ListBox:
      return {"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    case Kind::Label: return {"STATIC", child | SS_LEFT | SS_NOTIFY, 0};
    case Kind::VerticalLabel: return {"STATIC", child | SS_OWNERDRAW | SS_NOTIFY, 0};
    case Kind::Edit: {
      DWORD style = child | WS_TABSTOP | ES_LEFT;
      if (c.flags & kMultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      else style |= ES_AUTOHSCROLL;
      if (c.flags & kVScroll) style |= WS_VSCROLL;
      if (c.flags & kReadOnly) style |= ES_READONLY;
      if (c.flags & kNumbers) style |= ES_NUMBER;
      return {"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case Kind::PushButton: return {"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case Kind::FlatButton: return {"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT, 0};
    case Kind::CheckBox: return {"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case Kind::RadioBox:
      return {"BUTTON", child | BS_AUTORADIOBUTTON | ((c.flags & kFirstInGroup) ? WS_GROUP | WS_TABSTOP : 0), 0};
    case Kind::LinkLabel: return {"STATIC", child | SS_LEFT | SS_NOTIFY, 0};
    case Kind::PictureBox: return {"STATIC", child | SS_BITMAP | SS_NOTIFY, 0};
    case Kind::HorizontalLine: return {"STATIC", child | SS_ETCHEDHORZ | SS_NOTIFY, 0};
    case Kind::ProgressBar: return {PROGRESS_CLASSA, child, 0};
    case Kind::Custom:
      return {c.windowClass ? c.windowClass : "STATIC", child | WS_TABSTOP | ((c.flags & kVScroll) ? WS_VSCROLL : 0),
              WS_EX_CLIENTEDGE};
  }
  return {"STATIC", child, 0};
}

// Walks a code page 936 text character by character (a lead byte takes its trail byte).
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    size_t n = (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

void DrawVerticalText(const DRAWITEMSTRUCT& item) {
  char buffer[256];
  int n = GetWindowTextA(item.hwndItem, buffer, sizeof buffer);
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(item.hDC, UiFont());
  TEXTMETRICA metrics{};
  GetTextMetricsA(item.hDC, &metrics);
  int y = item.rcItem.top;
  for (const std::string& ch : Characters(std::string(buffer, n))) {
    RECT line{item.rcItem.left, y, item.rcItem.right, y + metrics.tmHeight};
    DrawTextA(item.hDC, ch.c_str(), static_cast<int>(ch.size()), &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    y += metrics.tmHeight;
  }
  SelectObject(item.hDC, old);
}

}  // namespace

void Initialize() { RegisterFormClass(Form::WindowProcedure()); }

bool IsForm(HWND hwnd) {
  char name[64];
  return hwnd && GetClassNameA(hwnd, name, sizeof name) && std::strcmp(name, kFormClass) == 0 &&
         GetClassLongPtrA(hwnd, GCLP_HMODULE) == reinterpret_cast<ULONG_PTR>(ModuleInstance());
}

bool TranslateForForms(MSG& msg) {
  if (!msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (!IsForm(root)) return false;
  if (msg.message == WM_CHAR || msg.message == WM_IME_CHAR) {
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(root, GWLP_USERDATA));
    if (form && form->TakeTypedCharacter(msg)) return true;
  }
  return IsDialogMessageA(root, &msg) != 0;
}

Form::Form(FormLayout layout) : layout_(std::move(layout)) {}

Form::~Form() {
  if (hwnd_) Destroy();
  for (auto& c : cursors_)
    if (c.second) DestroyCursor(c.second);
  if (linkFont_) DeleteObject(linkFont_);
}

bool Form::Load(HWND owner, bool modal) {
  if (hwnd_) return true;
  RegisterFormClass(WindowProc);
  owner_ = owner;
  modal_ = modal;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (layout_.minimizeBox ? WS_MINIMIZEBOX : 0);
  DWORD exStyle = WS_EX_CONTROLPARENT | (modal ? WS_EX_DLGMODALFRAME : 0);
  int x = (ScreenWidth() - layout_.width) / 2, y = (ScreenHeight() - layout_.height) / 2;
  RECT work{};
  if (layout_.bottomRight && SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    const int margin = 8;
    x = work.right - layout_.width - margin;
    y = work.bottom - layout_.height - margin;
  }
  if (layout_.menu.size()) CreateMenuBar();
  HWND created = CreateWindowExA(exStyle, kFormClass, layout_.caption.c_str(), style, x, y, layout_.width, layout_.height,
                                 owner, menu_, ModuleInstance(), this);
  if (!created) return false;
  if (layout_.iconId) {
    HICON big = static_cast<HICON>(LoadImageA(ModuleInstance(), MAKEINTRESOURCEA(layout_.iconId), IMAGE_ICON, 32, 32, 0));
    HICON small = static_cast<HICON>(LoadImageA(ModuleInstance(), MAKEINTRESOURCEA(layout_.iconId), IMAGE_ICON, 16, 16, 0));
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  CreateControls();
  if (modal && owner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  if (layout_.created) layout_.created(*this);
  if (modal) {
    MSG msg;
    while (hwnd_) {
      int got = GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!TranslateForForms(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  return true;
}

void Form::Close() {
  if (hwnd_) Destroy();
}

void Form::Destroy() {
  // The owner comes back before the modal window goes, so activation returns to it.
  if (modal_ && owner_) {
    EnableWindow(owner_, TRUE);
    SetActiveWindow(owner_);
  }
  DestroyWindow(hwnd_);
}

void Form::CreateMenuBar() {
  menu_ = CreateMenu();
  HMENU current = nullptr;
  for (const MenuDef& m : layout_.menu) {
    if (m.level == 0) {
      current = CreatePopupMenu();
      AppendMenuA(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), m.text);
    } else if (current) {
      if (!m.text) AppendMenuA(current, MF_SEPARATOR, 0, nullptr);
      else AppendMenuA(current, MF_STRING, static_cast<UINT_PTR>(m.id), m.text);
    }
  }
}

void Form::CreateControls() {
  HFONT font = UiFont();
  std::vector<HWND> groups;
  for (const ControlDef& c : layout_.controls) {
    int x = c.x, y = c.y;
    if (const ControlDef* g = c.group ? DefOf(c.group) : nullptr) {
      x += g->x;
      y += g->y;
    }
    ControlClass cls = ClassOf(c);
    const char* caption = (c.kind == Kind::PictureBox) ? "" : c.caption;
    HWND h = CreateWindowExA(cls.exStyle, cls.className, caption ? caption : "", cls.style, x, y, c.width, c.height,
                             hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), ModuleInstance(), nullptr);
    if (!h) continue;
    items_[c.id] = h;
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    switch (c.kind) {
      case Kind::GroupBox: groups.push_back(h); break;
      case Kind::Edit:
        if (c.flags & kMultiLine) SendMessageA(h, EM_SETLIMITTEXT, 0, 0);  // as much as memory allows
        break;
      case Kind::ProgressBar: SendMessageA(h, PBM_SETRANGE32, 0, 100); break;
      case Kind::PictureBox:
        if (c.caption && c.caption[0] == '#') {
          HANDLE bmp = LoadImageA(ModuleInstance(), MAKEINTRESOURCEA(atoi(c.caption + 1)), IMAGE_BITMAP, 0, 0, 0);
          SendMessageA(h, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
        }
        break;
      case Kind::LinkLabel: {
        if (!linkFont_) {
          LOGFONTA lf{};
          GetObjectA(font, sizeof lf, &lf);
          lf.lfUnderline = TRUE;
          linkFont_ = CreateFontIndirectA(&lf);
        }
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
        break;
      }
      default: break;
    }
    if (HasHandler(c.id, Event::MouseDown)) SetWindowSubclass(h, ControlProc, static_cast<UINT_PTR>(c.id), reinterpret_cast<DWORD_PTR>(this));
  }
  // Group boxes stay beneath the controls placed on them.
  for (HWND g : groups) SetWindowPos(g, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

const ControlDef* Form::DefOf(int id) const {
  for (const ControlDef& c : layout_.controls)
    if (c.id == id) return &c;
  return nullptr;
}

HWND Form::Item(int id) const {
  if (id == 0) return hwnd_;
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

bool Form::HasHandler(int id, Event event) const {
  for (const EventDef& e : layout_.events)
    if (e.id == id && e.event == event) return true;
  return false;
}

void Form::Fire(int id, Event event) {
  for (const EventDef& e : layout_.events)
    if (e.id == id && e.event == event && e.handler) {
      e.handler(*this);
      return;
    }
}

bool Form::OnOwnThread() const { return !hwnd_ || GetWindowThreadProcessId(hwnd_, nullptr) == GetCurrentThreadId(); }

std::string Form::Text(int id) const {
  HWND h = Item(id);
  if (!h) return {};
  int n = GetWindowTextLengthA(h);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(h, &text[0], n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

void Form::SetText(int id, const std::string& text) {
  if (!OnOwnThread()) {
    auto* copy = new std::string(text);
    if (!PostMessageA(hwnd_, kSetTextMessage, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(copy))) delete copy;
    return;
  }
  if (HWND h = Item(id)) {
    SetWindowTextA(h, text.c_str());
    if (id != 0 && DefOf(id) && DefOf(id)->kind == Kind::VerticalLabel) InvalidateRect(h, nullptr, TRUE);
  }
}

bool Form::Visible(int id) const {
  HWND h = Item(id);
  return h && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Form::SetVisible(int id, bool visible) {
  if (!OnOwnThread()) {
    PostMessageA(hwnd_, kSetVisibleMessage, static_cast<WPARAM>(id), visible);
    return;
  }
  HWND h = Item(id);
  if (h && Visible(id) != visible) ShowWindow(h, visible ? (id == 0 ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
}

void Form::SetCursor(int id, const std::string& cursorFileBytes) {
  HWND h = Item(id);
  if (!h) return;
  auto it = cursors_.find(h);
  if (it != cursors_.end() && it->second) DestroyCursor(it->second);
  cursors_[h] = CursorFromFileBytes(cursorFileBytes);
}

int Form::Check(int id) const {
  HWND h = Item(id);
  return h && SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void Form::SetCheck(int id, int checked) {
  if (HWND h = Item(id)) SendMessageA(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Form::SetTimerPeriod(int timerId, UINT milliseconds) {
  if (!OnOwnThread()) {
    PostMessageA(hwnd_, kSetTimerMessage, static_cast<WPARAM>(timerId), static_cast<LPARAM>(milliseconds));
    return;
  }
  timers_[timerId] = milliseconds;
  if (!hwnd_) return;
  if (milliseconds == 0) KillTimer(hwnd_, static_cast<UINT_PTR>(timerId));
  else SetTimer(hwnd_, static_cast<UINT_PTR>(timerId), milliseconds, nullptr);
}

UINT Form::TimerPeriod(int timerId) const {
  auto it = timers_.find(timerId);
  return it == timers_.end() ? 0 : it->second;
}

int Form::MenuChecked(int id) const {
  return menu_ && (GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) ? 1 : 0;
}

void Form::SetMenuChecked(int id, int checked) {
  if (menu_) CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

int Form::Progress(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageA(h, PBM_GETPOS, 0, 0)) : 0;
}

void Form::SetProgress(int id, int position) {
  if (!OnOwnThread()) {
    PostMessageA(hwnd_, kSetProgressMessage, static_cast<WPARAM>(id), position);
    return;
  }
  if (HWND h = Item(id)) SendMessageA(h, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int Form::Selection(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageA(h, LB_GETCURSEL, 0, 0)) : -1;
}

void Form::SetSelection(int id, int index) {
  if (HWND h = Item(id)) SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Form::Count(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0)) : 0;
}

std::string Form::ItemText(int id, int index) const {
  HWND h = Item(id);
  if (!h) return {};
  LRESULT n = SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == LB_ERR) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  n = SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
  return text;
}

void Form::AddItem(int id, const std::string& text) {
  if (HWND h = Item(id)) SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Form::AddItems(int id, const std::vector<std::string>& texts) {
  HWND h = Item(id);
  if (!h || texts.empty()) return;
  size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size() + 1;
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  SendMessageA(h, LB_INITSTORAGE, texts.size(), bytes);
  for (const std::string& t : texts) SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void Form::SetItemText(int id, int index, const std::string& text) {
  HWND h = Item(id);
  if (!h || index < 0 || index >= Count(id)) return;
  LRESULT selection = SendMessageA(h, LB_GETCURSEL, 0, 0);
  LRESULT top = SendMessageA(h, LB_GETTOPINDEX, 0, 0);
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  SendMessageA(h, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void Form::DeleteItem(int id, int index) {
  if (HWND h = Item(id)) SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void Form::ReplaceItems(int id, int first, int removed, const std::vector<std::string>& inserted) {
  HWND h = Item(id);
  if (!h) return;
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  for (int i = 0; i < removed; ++i) SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(first), 0);
  int at = first;
  for (const std::string& t : inserted)
    SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(t.c_str()));
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

bool Form::TakeTypedCharacter(const MSG& msg) {
  const int id = GetDlgCtrlID(msg.hwnd);
  const ControlDef* c = DefOf(id);
  if (!c || c->kind != Kind::ListBox || !(c->flags & kTypeAhead) || !layout_.typeAhead || Item(id) != msg.hwnd) return false;
  if (msg.wParam < 0x20) return false;  // Backspace, Enter, Esc: the list's own handling
  std::string typed;
  if (msg.message == WM_IME_CHAR && msg.wParam > 0xFF) {
    typed = {static_cast<char>(msg.wParam >> 8), static_cast<char>(msg.wParam & 0xFF)};  // lead byte high
  } else {
    typed.assign(1, static_cast<char>(msg.wParam & 0xFF));  // a double-byte character comes byte by byte
  }
  const int current = static_cast<int>(SendMessageA(msg.hwnd, LB_GETCURSEL, 0, 0));
  const int row = layout_.typeAhead(*this, id, typed, current);
  if (row >= 0 && row != current) {
    SendMessageA(msg.hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Fire(id, Event::Selected);
  }
  return true;
}

void Form::ClearList(int id) {
  if (HWND h = Item(id)) SendMessageA(h, LB_RESETCONTENT, 0, 0);
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      form->hwnd_ = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (form) return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Form::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data) {
  try {
    if (message == WM_LBUTTONDOWN) {
      reinterpret_cast<Form*>(data)->Fire(static_cast<int>(id), Event::MouseDown);
      return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlProc, id);
  } catch (...) {
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = hwnd_;
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (lParam == 0) {
        if (code == 0) Fire(id, Event::Clicked);  // menu item
        return 0;
      }
      const ControlDef* c = DefOf(id);
      if (!c) return 0;
      if (c->kind == Kind::ListBox) {
        if (code == LBN_SELCHANGE) Fire(id, Event::Selected);
        else if (code == LBN_DBLCLK) Fire(id, Event::DoubleClicked);
      } else if (c->kind == Kind::LinkLabel && code == STN_CLICKED) {
        if (!(c->flags & kNoAddress) && c->caption && *c->caption) ShellOpen(c->caption, "");
        Fire(id, Event::Clicked);
      } else if (code == BN_CLICKED || code == STN_CLICKED) {
        Fire(id, Event::Clicked);
      }
      return 0;
    }
    case WM_TIMER: Fire(static_cast<int>(wParam), Event::Tick); return 0;
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) break;
      HWND target = reinterpret_cast<HWND>(wParam);
      auto own = cursors_.find(target);
      HCURSOR cursor = nullptr;
      if (own != cursors_.end() && own->second) cursor = own->second;
      else if (auto form = cursors_.find(hwnd); form != cursors_.end() && form->second) cursor = form->second;
      if (!cursor) {
        if (const ControlDef* c = DefOf(GetDlgCtrlID(target)); c && c->kind == Kind::LinkLabel && target != hwnd)
          cursor = LoadCursor(nullptr, IDC_HAND);
      }
      if (!cursor) break;
      ::SetCursor(cursor);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const ControlDef* c = DefOf(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      if (c && c->kind == Kind::LinkLabel) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 238));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_STATIC) {
        DrawVerticalText(*item);
        return TRUE;
      }
      break;
    }
    case kSetTextMessage: {
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      SetText(static_cast<int>(wParam), *text);
      return 0;
    }
    case kSetTimerMessage: SetTimerPeriod(static_cast<int>(wParam), static_cast<UINT>(lParam)); return 0;
    case kSetProgressMessage: SetProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case kSetVisibleMessage: SetVisible(static_cast<int>(wParam), lParam != 0); return 0;
    case WM_CLOSE:
      if (layout_.mayClose && !layout_.mayClose(*this)) return 0;
      Destroy();
      return 0;
    case WM_DESTROY:
      if (layout_.closing) layout_.closing(*this);
      for (auto& t : timers_)
        if (t.second) KillTimer(hwnd, static_cast<UINT_PTR>(t.first));
      break;
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      menu_ = nullptr;  // destroyed with the window
      items_.clear();
      return r;
    }
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace tk
