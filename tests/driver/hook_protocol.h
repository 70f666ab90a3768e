#pragma once
// What the driver and its message hook inside the program under test agree on.
#include <windows.h>

#include <cstdio>
#include <string>

#include "toolkit/base/text.h"

namespace drv::hook {

// Posted to a window of the hooked thread: wParam = kind | sequence << 8, lParam = the
// driver's process id. The hook answers into a mapping and sets an event, both named after
// the driver's process id and the sequence number, then turns the message into WM_NULL.
constexpr char kQueryMessage[] = "RepliqoDriverQuery";
constexpr char kHookExport[] = "GetMessageHook";
constexpr char kHookDll[] = "driver_hook.dll";

enum Kind : unsigned { kBarrier = 1, kMenuBar = 2, kTextFit = 3, kDpiChange = 4, kPopupMenu = 5 };

// A pop-up menu: posted to the open menu's window ("#32768"), answered as kMenuBar is, with
// the items of the menu that window shows.

// A DPI change, as the system announces one when a window moves to a screen of another DPI:
// the driver puts the new DPI and the window's present one (two DWORDs) at the start of the
// mapping, the hook sends the window WM_DPICHANGED with its outer rectangle scaled to the new.

constexpr DWORD kReplyBytes = 1u << 20;

inline std::string ReplyName(const char* part, DWORD driverPid, DWORD sequence) {
  char name[96];
  std::snprintf(name, sizeof name, "RepliqoDriver.%s.%lu.%lu", part, static_cast<unsigned long>(driverPid),
                static_cast<unsigned long>(sequence));
  return name;
}

// Menu reply: a DWORD byte count of what follows, then one record per item in depth-first
// order. Record: depth, id, fType, fState, text length (DWORDs), then the text bytes.
struct MenuRecord {
  DWORD depth;
  DWORD id;
  DWORD type;
  DWORD state;
  DWORD textLength;
};

// Text-fit reply: a DWORD byte count, then one record per visible control of the window the
// query was posted to (all descendants, from the top of the z-order down among siblings): the
// room its text has and the room the text needs in the control's own font, measured inside
// the program; the control's rectangle and where its text is drawn (screen coordinates); then
// the text bytes. A control that shows no text (picture, line, edit, list) has kind kNoText.
enum TextKind : DWORD {
  kLabelText = 0, kVerticalText = 1, kButtonText = 2, kCheckText = 3, kGroupText = 4, kNoText = 5
};
struct TextFitRecord {
  DWORD id;
  DWORD kind;
  LONG roomWidth, roomHeight;
  LONG neededWidth, neededHeight;
  RECT box;       // the control's window rectangle
  RECT textBox;   // the text as drawn, within the control's client area
  DWORD order;    // place in the walk: among siblings, a lower number lies above
  DWORD direct;   // 1: a child of the window itself (its siblings may cover it)
  DWORD textLength;
};

// Type, state, id, sub-menu and text of the menu's item at a position; false when it cannot
// be read. Used by the hook inside the program and by the driver where menus are readable.
// The text is read in UTF-16 and given as code page 936 bytes, whatever the system's code page.
struct MenuItemRead {
  MENUITEMINFOW info{};
  char text[2048] = "";
};

inline bool ReadMenuItemAt(HMENU menu, int position, MenuItemRead& out) {
  wchar_t wide[1024] = L"";
  out.info = MENUITEMINFOW{};
  out.info.cbSize = sizeof out.info;
  out.info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  out.info.dwTypeData = wide;
  out.info.cch = 1023;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &out.info)) return false;
  std::string text = tk::To936(wide);
  std::snprintf(out.text, sizeof out.text, "%s", text.c_str());
  out.info.dwTypeData = nullptr;
  return true;
}

}  // namespace drv::hook
