// Acting on controls and reading list boxes.
#include "tests/driver/driver_internal.h"

namespace drv {

using namespace internal;

// ---- Acting on controls -------------------------------------------------------------------

bool Click(HWND button) { return CanAct(button) && PostMessageA(button, BM_CLICK, 0, 0); }

bool MouseClickAt(HWND hwnd, int x, int y) {
  if (!CanAct(hwnd)) return false;
  LPARAM at = MAKELPARAM(x, y);
  return PostMessageA(hwnd, WM_MOUSEMOVE, 0, at) && PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
         PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

bool MouseClick(HWND hwnd) {
  RECT r = ClientRect(hwnd);
  return MouseClickAt(hwnd, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

bool MouseDown(HWND hwnd) {
  if (!CanAct(hwnd)) return false;
  LPARAM at = CentreOf(hwnd);
  return PostMessageA(hwnd, WM_MOUSEMOVE, 0, at) && PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
}

bool PressKey(HWND hwnd, UINT virtualKey) {
  if (!CanAct(hwnd)) return false;
  LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
  // The key going down may close the window (Esc, Enter in a dialog) before the key-up is
  // posted: on a busy machine the program can take it in between. That is no failure.
  return PostMessageA(hwnd, WM_KEYDOWN, virtualKey, 1 | scan) &&
         (PostMessageA(hwnd, WM_KEYUP, virtualKey, 1 | scan | (1u << 30) | (1u << 31)) || !IsWindow(hwnd));
}

bool TypeKeys(HWND hwnd, const std::string& ascii) {
  for (char c : ascii)
    if (static_cast<unsigned char>(c) > 127) return false;
  if (!CanAct(hwnd)) return false;
  for (char c : ascii)
    if (!PostMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1)) return false;
  return true;
}

bool TypeUnicode(HWND hwnd, const std::string& text, UINT message) {
  if (!CanAct(hwnd)) return false;
  for (wchar_t unit : Wide(text))
    if (!PostMessageW(hwnd, message, static_cast<WPARAM>(unit), 1)) return false;
  return true;
}

bool SetText(HWND hwnd, const std::string& text) {
  DWORD_PTR result = 0;
  std::wstring wide = Wide(text);
  return SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, kTimeout,
                             &result) &&
         result;
}

bool ScrollBy(HWND window, int bar, int code) {
  if (!CanAct(window) || !(Style(window) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
  return PostMessageA(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
}

bool Close(HWND hwnd) { return IsWindow(hwnd) && PostMessageA(hwnd, WM_CLOSE, 0, 0); }

bool CloseBox(HWND hwnd) { return CanAct(hwnd) && PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

// ---- List boxes ---------------------------------------------------------------------------

int ListCount(HWND list) {
  DWORD_PTR count = 0;
  return Send(list, LB_GETCOUNT, 0, 0, &count) ? static_cast<int>(count) : -1;
}

std::string ListItem(HWND list, int row) {
  // Asked in UTF-16 and converted here: the ANSI form of LB_GETTEXT is not translated
  // between processes by every system.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0, SMTO_NORMAL, kTimeout, &length) ||
      static_cast<LRESULT>(length) == LB_ERR)
    return "";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_NORMAL, kTimeout, &copied) ||
      static_cast<LRESULT>(copied) == LB_ERR)
    return "";
  text.resize(copied < text.size() ? copied : text.size());
  return Narrow(text);
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  for (int row = 0, n = ListCount(list); row < n; ++row) items.push_back(ListItem(list, row));
  return items;
}

int ListSelection(HWND list) {
  DWORD_PTR row = 0;
  return Send(list, LB_GETCURSEL, 0, 0, &row) ? static_cast<int>(static_cast<LRESULT>(row)) : -1;
}

int ListTopIndex(HWND list) {
  DWORD_PTR row = 0;
  return Send(list, LB_GETTOPINDEX, 0, 0, &row) ? static_cast<int>(static_cast<LRESULT>(row)) : -1;
}

namespace {
// The notification a click gives the parent; a list without LBS_NOTIFY gives none.
bool NotifyParent(HWND list, WORD code) {
  if (!(Style(list) & LBS_NOTIFY)) return true;
  WPARAM command = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(list)), code);
  return PostMessageA(GetParent(list), WM_COMMAND, command, reinterpret_cast<LPARAM>(list));
}
}  // namespace

bool SelectRow(HWND list, int row) {
  if (!CanAct(list) || row < 0 || row >= ListCount(list)) return false;
  DWORD_PTR result = 0;
  if (!Send(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0, &result)) return false;
  return NotifyParent(list, LBN_SELCHANGE);
}

bool DoubleClickRow(HWND list, int row) {
  if (ListSelection(list) != row && !SelectRow(list, row)) return false;
  return CanAct(list) && NotifyParent(list, LBN_DBLCLK);
}

bool DoubleClickRowInTurn(HWND list, int row) {
  if (!CanAct(list) || row < 0 || row >= ListCount(list)) return false;
  return PostMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0) && NotifyParent(list, LBN_SELCHANGE) &&
         NotifyParent(list, LBN_DBLCLK);
}

}  // namespace drv
