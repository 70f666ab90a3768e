// Message hook the driver places on a thread of the program under test. It answers queries
// that another process cannot answer by itself under every system (the menu bar's items and
// states; how much room the controls' texts need in their fonts) and marks the point where
// the thread has taken every message posted before.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/driver/hook_protocol.h"

namespace {

using drv::hook::MenuRecord;

class Writer {
public:
  Writer(char* base, DWORD capacity) : base_(base), capacity_(capacity) {}
  bool Put(const void* data, DWORD n) {
    if (used_ + n > capacity_) return false;
    std::memcpy(base_ + used_, data, n);
    used_ += n;
    return true;
  }
  DWORD Used() const { return used_; }

private:
  char* base_;
  DWORD capacity_;
  DWORD used_ = 0;
};

bool WriteMenu(Writer& out, HMENU menu, DWORD depth) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    drv::hook::MenuItemRead read;
    if (!drv::hook::ReadMenuItemAt(menu, i, read)) continue;
    const MENUITEMINFOW& info = read.info;
    char* text = read.text;
    if (info.fType & MFT_SEPARATOR) text[0] = '\0';
    MenuRecord record{depth, info.wID, info.fType, info.fState, static_cast<DWORD>(std::strlen(text))};
    if (!out.Put(&record, sizeof record) || !out.Put(text, record.textLength)) return false;
    if (info.hSubMenu && !WriteMenu(out, info.hSubMenu, depth + 1)) return false;
  }
  return true;
}

// ---- Text fit ----------------------------------------------------------------------------

std::wstring TextOf(HWND hwnd) {
  wchar_t text[4096] = L"";
  return std::wstring(text, GetWindowTextW(hwnd, text, 4096));
}

bool IsClass(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  return lstrcmpiW(cls, name) == 0;
}

// How the control shows its text, or false for one that shows none (pictures, lines, edits).
bool TextKindOf(HWND hwnd, DWORD& kind) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  if (IsClass(hwnd, L"Static")) {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_LEFTNOWORDWRAP: case SS_SIMPLE:
        kind = drv::hook::kLabelText;
        return true;
      case SS_OWNERDRAW: kind = drv::hook::kVerticalText; return true;
      default: return false;
    }
  }
  if (IsClass(hwnd, L"Button")) {
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: kind = drv::hook::kButtonText; return true;
      case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        kind = drv::hook::kCheckText;
        return true;
      case BS_GROUPBOX: kind = drv::hook::kGroupText; return true;
      default: return false;
    }
  }
  return false;
}

// The room the text needs, laid out as such a control lays it out: a label wraps at its
// width (unless it never wraps), a vertical label stacks its characters, a button keeps its
// text on one line beside its frame or its check mark. `drawn` is where the text itself lies
// in the client area, clipped to it: the part a neighbour must leave alone.
SIZE NeededRoom(HWND hwnd, DWORD kind, const std::wstring& text, const RECT& client, RECT& drawn) {
  SIZE need{0, 0};
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SIZE raw{0, 0};
  if (kind == drv::hook::kVerticalText) {
    for (size_t i = 0; i < text.size();) {
      size_t n = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() ? 2 : 1;
      SIZE one{};
      GetTextExtentPoint32W(dc, text.data() + i, static_cast<int>(n), &one);
      if (one.cx > need.cx) need.cx = one.cx;
      need.cy += metrics.tmHeight;
      i += n;
    }
    raw = need;
  } else {
    bool wraps = kind == drv::hook::kLabelText && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP &&
                 (style & SS_TYPEMASK) != SS_SIMPLE;
    RECT r{0, 0, wraps ? client.right : 0, 0};
    UINT format = DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    raw = {r.right, r.bottom};
    need = raw;
    if (kind == drv::hook::kButtonText) {
      need.cx += 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
      need.cy += 2 * GetSystemMetrics(SM_CYEDGE);
    } else if (kind == drv::hook::kCheckText) {
      need.cx += GetSystemMetrics(SM_CXMENUCHECK) + 3;
    } else if (kind == drv::hook::kGroupText) {
      need.cx += 2 * metrics.tmAveCharWidth;
    }
  }
  // Labels draw from the top at their alignment; buttons centre their text; a check box puts
  // it after the mark, centred in height; a group box's caption sits on its top edge.
  LONG left = 0, top = 0;
  if (kind == drv::hook::kLabelText) {
    if ((style & SS_TYPEMASK) == SS_CENTER) left = (client.right - raw.cx) / 2;
    else if ((style & SS_TYPEMASK) == SS_RIGHT) left = client.right - raw.cx;
  } else if (kind == drv::hook::kVerticalText) {
    left = (client.right - raw.cx) / 2;
  } else if (kind == drv::hook::kButtonText) {
    left = (client.right - raw.cx) / 2;
    top = (client.bottom - raw.cy) / 2;
  } else if (kind == drv::hook::kCheckText) {
    left = GetSystemMetrics(SM_CXMENUCHECK) + 3;
    top = (client.bottom - raw.cy) / 2;
  } else if (kind == drv::hook::kGroupText) {
    raw.cx = need.cx;  // the caption with the gap the frame leaves beside it
  }
  drawn = {std::max<LONG>(left, 0), std::max<LONG>(top, 0), std::min<LONG>(left + raw.cx, client.right),
           std::min<LONG>(top + raw.cy, client.bottom)};
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return need;
}

struct FitWalk {
  HWND window;
  Writer* out;
  bool ok;
  DWORD order;
};

BOOL CALLBACK WriteTextFit(HWND hwnd, LPARAM param) {
  auto* walk = reinterpret_cast<FitWalk*>(param);
  if (!IsWindowVisible(hwnd)) return TRUE;
  const bool direct = GetParent(hwnd) == walk->window;
  DWORD kind = 0;
  std::wstring text;
  if (TextKindOf(hwnd, kind)) text = TextOf(hwnd);
  if (text.empty()) {
    // Without a text it matters only as what may lie over a sibling's text.
    if (!direct) return TRUE;
    kind = drv::hook::kNoText;
  }
  RECT client{}, box{}, drawn{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &box);
  SIZE need{0, 0};
  if (kind != drv::hook::kNoText) {
    need = NeededRoom(hwnd, kind, text, client, drawn);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&drawn), 2);
  }
  std::string bytes = tk::To936(text);
  drv::hook::TextFitRecord record{static_cast<DWORD>(GetDlgCtrlID(hwnd)), kind, client.right, client.bottom,
                                  need.cx, need.cy, box, drawn, walk->order++, direct ? 1u : 0u,
                                  static_cast<DWORD>(bytes.size())};
  walk->ok = walk->ok && walk->out->Put(&record, sizeof record) &&
             walk->out->Put(bytes.data(), record.textLength);
  return TRUE;
}

bool WriteTextFits(Writer& out, HWND window) {
  FitWalk walk{window, &out, true, 0};
  EnumChildWindows(window, WriteTextFit, reinterpret_cast<LPARAM>(&walk));
  return walk.ok;
}

void ChangeDpi(HWND window, DWORD dpi, DWORD fromDpi) {
  RECT r{};
  GetWindowRect(window, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, static_cast<int>(dpi), static_cast<int>(fromDpi)),
                 r.top + MulDiv(r.bottom - r.top, static_cast<int>(dpi), static_cast<int>(fromDpi))};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

void Answer(const MSG& msg) {
  unsigned kind = static_cast<unsigned>(msg.wParam & 0xFF);
  DWORD sequence = static_cast<DWORD>(msg.wParam >> 8);
  DWORD driverPid = static_cast<DWORD>(msg.lParam);
  if (kind == drv::hook::kDpiChange) {
    std::string name = drv::hook::ReplyName("reply", driverPid, sequence);
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str())) {
      if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 2 * sizeof(DWORD))) {
        DWORD dpis[2] = {};
        std::memcpy(dpis, view, sizeof dpis);
        UnmapViewOfFile(view);
        if (dpis[0] && dpis[1]) ChangeDpi(GetAncestor(msg.hwnd, GA_ROOT), dpis[0], dpis[1]);
      }
      CloseHandle(mapping);
    }
  }
  if (kind == drv::hook::kMenuBar || kind == drv::hook::kTextFit || kind == drv::hook::kPopupMenu) {
    std::string name = drv::hook::ReplyName("reply", driverPid, sequence);
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str())) {
      if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, drv::hook::kReplyBytes)) {
        char* base = static_cast<char*>(view);
        Writer out(base + sizeof(DWORD), drv::hook::kReplyBytes - sizeof(DWORD));
        DWORD used = 0;
        if (kind == drv::hook::kTextFit) {
          used = WriteTextFits(out, msg.hwnd) ? out.Used() : 0;
        } else if (kind == drv::hook::kPopupMenu) {
          HMENU shown = reinterpret_cast<HMENU>(SendMessageW(msg.hwnd, MN_GETHMENU, 0, 0));
          used = shown && WriteMenu(out, shown, 0) ? out.Used() : 0;
        } else {
          HMENU bar = GetMenu(msg.hwnd);
          used = bar && WriteMenu(out, bar, 0) ? out.Used() : 0;
        }
        std::memcpy(base, &used, sizeof used);
        UnmapViewOfFile(view);
      }
      CloseHandle(mapping);
    }
  }
  if (HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, drv::hook::ReplyName("done", driverPid, sequence).c_str())) {
    SetEvent(done);
    CloseHandle(done);
  }
}

}  // namespace

extern "C" LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
  try {
    static const UINT query = RegisterWindowMessageA(drv::hook::kQueryMessage);
    if (code == HC_ACTION && removal == PM_REMOVE) {
      MSG* msg = reinterpret_cast<MSG*>(lParam);
      if (msg->message == query && query != 0) {
        Answer(*msg);
        msg->message = WM_NULL;
      }
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, removal, lParam);
}
