// The form inside the work area: where it first appears, and scrolling for a window that
// the work area cannot hold (a tall window on a small screen at a high DPI).
#include "toolkit/ui/form_parts.h"

#include <algorithm>

#include "toolkit/base/files.h"

namespace tk {

using namespace form_parts;

POINT Form::FirstPlace(SIZE outer, const RECT& work) const {
  POINT at{(ScreenWidth() - outer.cx) / 2, (ScreenHeight() - outer.cy) / 2};
  if (layout_.bottomRight) {
    const int margin = Scaled(8);
    at = {work.right - outer.cx - margin, work.bottom - outer.cy - margin};
  }
  // The caption stays on the screen and the frame inside the work area (clear of a taskbar).
  at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - outer.cx));
  at.y = std::max<LONG>(work.top, std::min<LONG>(at.y, work.bottom - outer.cy));
  return at;
}

SIZE Form::FitToWorkArea(SIZE wanted, const RECT& work) {
  ShowScrollBar(hwnd_, SB_BOTH, FALSE);
  scroll_ = {0, 0};
  // The frame (borders, caption, menu bar) measured on the window itself.
  RECT outer{}, client{};
  GetWindowRect(hwnd_, &outer);
  GetClientRect(hwnd_, &client);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  content_ = {std::max<LONG>(wanted.cx - frameWidth, 0), std::max<LONG>(wanted.cy - frameHeight, 0)};
  const int roomWidth = (work.right - work.left) - frameWidth, roomHeight = (work.bottom - work.top) - frameHeight;
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
  bool vertical = content_.cy > roomHeight, horizontal = content_.cx > roomWidth;
  // A bar takes its room from the other direction.
  if (vertical && !horizontal) horizontal = content_.cx + barWidth > roomWidth;
  if (horizontal && !vertical) vertical = content_.cy + barHeight > roomHeight;
  if (!vertical && !horizontal) return wanted;
  const int viewWidth = std::min<int>(content_.cx, roomWidth - (vertical ? barWidth : 0));
  const int viewHeight = std::min<int>(content_.cy, roomHeight - (horizontal ? barHeight : 0));
  for (int bar : {SB_VERT, SB_HORZ}) {
    const bool needed = bar == SB_VERT ? vertical : horizontal;
    if (!needed) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = (bar == SB_VERT ? content_.cy : content_.cx) - 1;
    info.nPage = static_cast<UINT>(bar == SB_VERT ? viewHeight : viewWidth);
    ShowScrollBar(hwnd_, bar, TRUE);
    SetScrollInfo(hwnd_, bar, &info, FALSE);
  }
  return {frameWidth + viewWidth + (vertical ? barWidth : 0), frameHeight + viewHeight + (horizontal ? barHeight : 0)};
}

void Form::OnScroll(int bar, int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(hwnd_, bar, &info)) return;
  const int line = Scaled(16), page = static_cast<int>(info.nPage);
  int pos = info.nPos;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    default: return;
  }
  if (bar == SB_VERT) ScrollTo(scroll_.x, pos);
  else ScrollTo(pos, scroll_.y);
}

void Form::ScrollTo(int x, int y) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  x = std::max(0, std::min<int>(x, content_.cx - client.right));
  y = std::max(0, std::min<int>(y, content_.cy - client.bottom));
  const int dx = scroll_.x - x, dy = scroll_.y - y;
  if (!dx && !dy) return;
  scroll_ = {x, y};
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if (style & WS_HSCROLL) SetScrollPos(hwnd_, SB_HORZ, x, TRUE);
  if (style & WS_VSCROLL) SetScrollPos(hwnd_, SB_VERT, y, TRUE);
  ScrollWindowEx(hwnd_, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  // What came into sight is drawn at once, as the thumb moves.
  UpdateWindow(hwnd_);
}

void Form::KeepInView(HWND control) {
  if (!(GetWindowLongW(hwnd_, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL))) return;
  // The form's own control that holds it (an edit inside another control counts as that one).
  while (control && GetParent(control) != hwnd_) control = GetParent(control);
  if (!control) return;
  RECT r{}, client{};
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  GetClientRect(hwnd_, &client);
  int x = scroll_.x, y = scroll_.y;
  if (r.bottom > client.bottom) y += r.bottom - client.bottom;
  if (r.top < 0) y += r.top;
  if (r.right > client.right) x += r.right - client.right;
  if (r.left < 0) x += r.left;
  ScrollTo(x, y);
}

}  // namespace tk
