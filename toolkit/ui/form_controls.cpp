// The form's controls: made from the layout's table, and read and changed by id.
#include "toolkit/ui/form_parts.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "toolkit/ui/cursor.h"
#include "toolkit/base/text.h"

namespace tk {

using namespace form_parts;

namespace form_parts {

ControlClass ClassOf(const ControlDef& c) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (c.kind) {
    case Kind::GroupBox: return {L"BUTTON", child | BS_GROUPBOX, WS_EX_TRANSPARENT};
    case Kind::ListBox:
      return {L"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    case Kind::Label: return {L"STATIC", child | ((c.flags & kCentred) ? SS_CENTER : SS_LEFT) | SS_NOTIFY, 0};
    case Kind::VerticalLabel: return {L"STATIC", child | SS_OWNERDRAW | SS_NOTIFY, 0};
    case Kind::Edit: {
      DWORD style = child | WS_TABSTOP | ES_LEFT;
      if (c.flags & kMultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      else style |= ES_AUTOHSCROLL;
      if (c.flags & kVScroll) style |= WS_VSCROLL;
      if (c.flags & kReadOnly) style |= ES_READONLY;
      if (c.flags & kNumbers) style |= ES_NUMBER;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case Kind::PushButton: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case Kind::FlatButton: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT, 0};
    case Kind::CheckBox: return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case Kind::RadioBox:
      return {L"BUTTON", child | BS_AUTORADIOBUTTON | ((c.flags & kFirstInGroup) ? WS_GROUP | WS_TABSTOP : 0), 0};
    case Kind::LinkLabel: return {L"STATIC", child | SS_LEFTNOWORDWRAP | SS_NOTIFY, 0};
    case Kind::PictureBox: return {L"STATIC", child | SS_BITMAP | SS_NOTIFY, 0};
    case Kind::HorizontalLine: return {L"STATIC", child | SS_ETCHEDHORZ | SS_NOTIFY, 0};
    case Kind::ProgressBar: return {PROGRESS_CLASSW, child, 0};
    case Kind::Custom:
      return {c.windowClass ? WideFrom936(c.windowClass) : std::wstring(L"STATIC"),
              child | WS_TABSTOP | ((c.flags & kVScroll) ? WS_VSCROLL : 0), WS_EX_CLIENTEDGE};
  }
  return {L"STATIC", child, 0};
}

}  // namespace form_parts

void Form::CreateMenuBar() {
  menu_ = CreateMenu();
  HMENU current = nullptr;
  for (const MenuDef& m : layout_.menu) {
    if (m.level == 0) {
      current = CreatePopupMenu();
      AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), WideFrom936(m.text).c_str());
    } else if (current) {
      if (!m.text) AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
      else AppendMenuW(current, MF_STRING, static_cast<UINT_PTR>(m.id), WideFrom936(m.text).c_str());
    }
  }
}

RECT Form::PlaceOf(const ControlDef& c) const {
  int x = c.x, y = c.y;
  if (const ControlDef* g = c.group ? DefOf(c.group) : nullptr) {
    x += g->x;
    y += g->y;
  }
  return {Scaled(x), Scaled(y), Scaled(x) + Scaled(c.width), Scaled(y) + Scaled(c.height)};
}

void Form::MakeFonts() {
  LOGFONTW lf = MessageFontAt(dpi_);
  font_.reset(CreateFontIndirectW(&lf));
  lf.lfUnderline = TRUE;
  linkFont_.reset(CreateFontIndirectW(&lf));
}

HFONT Form::FontOf(const ControlDef& c) const { return c.kind == Kind::LinkLabel ? linkFont_.get() : font_.get(); }

void Form::CreateControls() {
  MakeFonts();
  std::vector<HWND> groups;
  for (const ControlDef& c : layout_.controls) {
    const RECT place = PlaceOf(c);
    ControlClass cls = ClassOf(c);
    const bool cue = c.kind == Kind::Edit && (c.flags & kCueText);
    const char* caption = (c.kind == Kind::PictureBox || cue) ? "" : c.caption;
    HWND h = CreateWindowExW(cls.exStyle, cls.className.c_str(), WideFrom936(caption ? caption : "").c_str(), cls.style,
                             place.left, place.top, place.right - place.left, place.bottom - place.top, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), ModuleInstance(), nullptr);
    if (!h) continue;
    items_[c.id] = h;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(c)), FALSE);
    SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    switch (c.kind) {
      case Kind::GroupBox: groups.push_back(h); break;
      case Kind::Edit:
        if (c.flags & kMultiLine) SendMessageW(h, EM_SETLIMITTEXT, 0, 0);  // as much as memory allows
        if (cue) SendMessageW(h, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(WideFrom936(c.caption ? c.caption : "").c_str()));
        break;
      case Kind::ProgressBar: SendMessageW(h, PBM_SETRANGE32, 0, 100); break;
      case Kind::PictureBox: ShowPicture(c, h); break;
      default: break;
    }
    if (HasHandler(c.id, Event::MouseDown)) SetWindowSubclass(h, ControlProc, static_cast<UINT_PTR>(c.id), reinterpret_cast<DWORD_PTR>(this));
  }
  // Group boxes stay beneath the controls placed on them.
  for (HWND g : groups) SetWindowPos(g, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Labels grow once all their neighbours are there to stop them.
  for (const ControlDef& c : layout_.controls)
    if (HWND h = Item(c.id)) FitToText(c, h);
}

std::wstring Form::WideText(int id) const {
  HWND h = Item(id);
  if (!h) return {};
  int n = GetWindowTextLengthW(h);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(h, &text[0], n + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

std::string Form::Text(int id) const { return To936(WideText(id)); }

void Form::ShowPicture(const ControlDef& c, HWND h) {
  if (!c.caption || c.caption[0] != '#') return;
  // The control shows the bitmap but never frees it: the form does, once its window is gone.
  // Drawn at the screen's scale, it fills the box laid out for it at 96 DPI.
  BitmapHandle natural(static_cast<HBITMAP>(
      LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(atoi(c.caption + 1)), IMAGE_BITMAP, 0, 0, 0)));
  HBITMAP scaled = ScaledBitmap(natural.get(), dpi_);
  if (scaled != natural.get()) natural.reset(scaled);
  pictures_.push_back(std::move(natural));
  SendMessageW(h, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pictures_.back().get()));
}

void Form::ApplyDpi(int dpi, const RECT& suggested) {
  ScrollTo(0, 0);  // the controls are placed afresh from the layout
  dpi_ = dpi;
  FontHandle oldFont = std::move(font_), oldLinkFont = std::move(linkFont_);  // in use until replaced
  std::vector<BitmapHandle> oldPictures = std::move(pictures_);                 // idem
  pictures_.clear();
  MakeFonts();
  for (const ControlDef& c : layout_.controls) {
    HWND h = Item(c.id);
    if (!h) continue;
    RECT place = PlaceOf(c);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(c)), TRUE);
    if (c.kind == Kind::PictureBox) ShowPicture(c, h);
    SetWindowPos(h, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    FitToText(c, h);
  }
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // On the new screen too the window lies inside the work area, scrolling if it must.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  const SIZE outer = FitToWorkArea({suggested.right - suggested.left, suggested.bottom - suggested.top}, work);
  const int x = std::max<int>(work.left, std::min<int>(suggested.left, work.right - outer.cx));
  const int y = std::max<int>(work.top, std::min<int>(suggested.top, work.bottom - outer.cy));
  if (x != suggested.left || y != suggested.top || outer.cx != suggested.right - suggested.left ||
      outer.cy != suggested.bottom - suggested.top)
    SetWindowPos(hwnd_, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A label grows (right and down; a centred one to both sides) until its text fits in its
// font; it never shrinks below its place in the layout.
void Form::FitToText(const ControlDef& c, HWND h) {
  if (c.kind != Kind::Label && c.kind != Kind::LinkLabel && c.kind != Kind::VerticalLabel) return;
  RECT r{};
  GetClientRect(h, &r);
  SIZE need = TextExtent(h, c.kind, r.right);
  if (need.cx <= r.right && need.cy <= r.bottom) return;
  // A label laid out for one line stays one line and grows to the right.
  bool oneLine = c.kind == Kind::LinkLabel;
  if (c.kind == Kind::Label) {
    SIZE line = TextExtent(h, c.kind, 0);
    if (r.bottom < 2 * line.cy && Text(c.id).find('\n') == std::string::npos) {
      need = line;
      oneLine = true;
    }
  }
  int width = std::max<int>(r.right, need.cx);
  if (oneLine) {
    // Not over the next control of its row, whose text would vanish under it, nor past the
    // form's edge: what does not fit there ends in an ellipsis.
    const int room = RoomToTheRight(h);
    if (width > room) {
      width = std::max<int>(r.right, room);
      SetWindowLongW(h, GWL_STYLE, GetWindowLongW(h, GWL_STYLE) | SS_ENDELLIPSIS);
    }
  }
  const int height = std::max<int>(r.bottom, need.cy);
  if (c.flags & kCentred) {
    RECT place{};
    GetWindowRect(h, &place);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(h, nullptr, place.left - (width - r.right) / 2, place.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  SetWindowPos(h, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::RoomToTheRight(HWND h) const {
  auto placeOf = [this](HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT label = placeOf(h);
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The right edge of the laid-out client area, also where the window scrolls.
  int edge = content_.cx > 0 ? content_.cx - scroll_.x : client.right;
  for (const ControlDef& c : layout_.controls) {
    HWND other = Item(c.id);
    // Group boxes hold the controls placed on them; hidden controls show no text.
    if (!other || other == h || c.kind == Kind::GroupBox || !(GetWindowLongW(other, GWL_STYLE) & WS_VISIBLE)) continue;
    const RECT r = placeOf(other);
    if (r.left > label.left && r.top < label.bottom && r.bottom > label.top) edge = std::min<int>(edge, r.left);
  }
  return edge - label.left;
}

void Form::SetText(int id, const std::string& text) {
  if (HWND h = Item(id)) {
    SetWindowTextW(h, WideFrom936(text).c_str());
    if (const ControlDef* c = id != 0 ? DefOf(id) : nullptr) FitToText(*c, h);
    if (id != 0 && DefOf(id) && DefOf(id)->kind == Kind::VerticalLabel) InvalidateRect(h, nullptr, TRUE);
  }
}

bool Form::Visible(int id) const {
  HWND h = Item(id);
  return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Form::SetVisible(int id, bool visible) {
  HWND h = Item(id);
  if (h && Visible(id) != visible) ShowWindow(h, visible ? (id == 0 ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
}

void Form::SetCursor(int id, const std::string& cursorFileBytes) {
  HWND h = Item(id);
  if (!h) return;
  // Every control of the main window takes the same cursor file: it is made once.
  if (!lastCursor_ || cursorFileBytes != lastCursorBytes_) {
    lastCursor_ = std::make_shared<const CursorHandle>(CursorFromFileBytes(cursorFileBytes));
    lastCursorBytes_ = cursorFileBytes;
  }
  cursors_[h] = lastCursor_;
}

int Form::Check(int id) const {
  HWND h = Item(id);
  return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void Form::SetCheck(int id, int checked) {
  if (HWND h = Item(id)) SendMessageW(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Form::SetTimerPeriod(int timerId, UINT milliseconds) {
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
  for (HMENU menu : {menu_, trayMenu_.get()}) {
    UINT state = menu ? GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) : static_cast<UINT>(-1);
    if (state != static_cast<UINT>(-1)) return (state & MF_CHECKED) ? 1 : 0;
  }
  return 0;
}

void Form::SetMenuChecked(int id, int checked) {
  for (HMENU menu : {menu_, trayMenu_.get()})
    if (menu) CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

int Form::Progress(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageW(h, PBM_GETPOS, 0, 0)) : 0;
}

void Form::SetProgress(int id, int position) {
  if (HWND h = Item(id)) SendMessageW(h, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int Form::Selection(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0)) : -1;
}

void Form::SetSelection(int id, int index) {
  if (HWND h = Item(id)) SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Form::Count(int id) const {
  HWND h = Item(id);
  return h ? static_cast<int>(SendMessageW(h, LB_GETCOUNT, 0, 0)) : 0;
}

std::string Form::ItemText(int id, int index) const {
  HWND h = Item(id);
  if (!h) return {};
  LRESULT n = SendMessageW(h, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == LB_ERR) return {};
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(h, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
  return To936(text);
}

void Form::AddItem(int id, const std::string& text) {
  if (HWND h = Item(id)) SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFrom936(text).c_str()));
}

namespace {

// The rows go in with the list's drawing off and its storage reserved, then it is drawn once.
template <typename Add>
void AddRows(HWND h, size_t rows, size_t bytes, Add add) {
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, LB_INITSTORAGE, rows, bytes);
  add();
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

// Both lists of texts, strings or views: the keyword list is filled from views into the
// thesaurus's bytes, so that no copy of every keyword is made on the way.
template <typename Texts>
void AddTexts(HWND h, const Texts& texts) {
  if (!h || texts.empty()) return;
  size_t bytes = 0;
  for (const auto& t : texts) bytes += (t.size() + 1) * sizeof(wchar_t);
  AddRows(h, texts.size(), bytes, [&] {
    for (const auto& t : texts) SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFrom936(t).c_str()));
  });
}

template <typename Texts>
void ReplaceTexts(HWND h, int first, int removed, const Texts& inserted) {
  if (!h) return;
  // A few rows repaint only themselves; many at once repaint the list once.
  const bool many = removed + inserted.size() > 16;
  if (many) SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  for (int i = 0; i < removed; ++i) SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(first), 0);
  int at = first;
  for (const auto& t : inserted)
    SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(WideFrom936(t).c_str()));
  if (many) {
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(h, nullptr, TRUE);
  }
}

}  // namespace

void Form::AddItems(int id, const std::vector<std::string>& texts) { AddTexts(Item(id), texts); }

void Form::AddItems(int id, const std::vector<std::string_view>& texts) { AddTexts(Item(id), texts); }

void Form::AddItems(int id, const WideTexts& texts) {
  HWND h = Item(id);
  if (!h || texts.empty()) return;
  AddRows(h, texts.size(), texts.Units() * sizeof(wchar_t), [&] {
    texts.ForEach([h](const wchar_t* text) { SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); });
  });
}

void Form::SetItemText(int id, int index, const std::string& text) {
  HWND h = Item(id);
  if (!h || index < 0 || index >= Count(id)) return;
  LRESULT selection = SendMessageW(h, LB_GETCURSEL, 0, 0);
  LRESULT top = SendMessageW(h, LB_GETTOPINDEX, 0, 0);
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(WideFrom936(text).c_str()));
  SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  SendMessageW(h, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void Form::DeleteItem(int id, int index) {
  if (HWND h = Item(id)) SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void Form::ReplaceItems(int id, int first, int removed, const std::vector<std::string>& inserted) {
  ReplaceTexts(Item(id), first, removed, inserted);
}

void Form::ReplaceItems(int id, int first, int removed, const std::vector<std::string_view>& inserted) {
  ReplaceTexts(Item(id), first, removed, inserted);
}

void Form::ClearList(int id) {
  if (HWND h = Item(id)) SendMessageW(h, LB_RESETCONTENT, 0, 0);
}

bool Form::TakeKey(const MSG& msg) {
  if (!layout_.keyDown || (!IsChild(hwnd_, msg.hwnd) && msg.hwnd != hwnd_)) return false;
  int id = msg.hwnd == hwnd_ ? 0 : GetDlgCtrlID(msg.hwnd);
  if (id != 0 && Item(id) != msg.hwnd) id = 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  return layout_.keyDown(*this, id, static_cast<UINT>(msg.wParam), ctrl);
}

void Form::Focus(int id) {
  HWND h = Item(id);
  if (!h) return;
  SetFocus(h);
  if (const ControlDef* c = DefOf(id); c && c->kind == Kind::Edit) SendMessageW(h, EM_SETSEL, 0, -1);
}

bool Form::TakeTypedCharacter(const MSG& msg) {
  const int id = GetDlgCtrlID(msg.hwnd);
  const ControlDef* c = DefOf(id);
  if (!c || c->kind != Kind::ListBox || !(c->flags & kTypeAhead) || !layout_.typeAhead || Item(id) != msg.hwnd) return false;
  if (msg.wParam < 0x20) return false;  // Backspace, Enter, Esc: the list's own handling
  // The windows are Unicode ones: every character, typed or from the IME, arrives whole.
  const std::string typed = To936(std::wstring(1, static_cast<wchar_t>(msg.wParam)));
  const int current = static_cast<int>(SendMessageW(msg.hwnd, LB_GETCURSEL, 0, 0));
  const int row = layout_.typeAhead(*this, id, typed, current);
  if (row >= 0 && row != current) {
    SendMessageW(msg.hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Fire(id, Event::Selected);
  }
  return true;
}

}  // namespace tk
