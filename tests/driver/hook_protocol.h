#pragma once
// What the driver and its message hook inside the program under test agree on.
#include <windows.h>

#include <cstdio>
#include <string>

namespace drv::hook {

// Posted to a window of the hooked thread: wParam = kind | sequence << 8, lParam = the
// driver's process id. The hook answers into a mapping and sets an event, both named after
// the driver's process id and the sequence number, then turns the message into WM_NULL.
constexpr char kQueryMessage[] = "RepliqoDriverQuery";
constexpr char kHookExport[] = "GetMessageHook";
constexpr char kHookDll[] = "driver_hook.dll";

enum Kind : unsigned { kBarrier = 1, kMenuBar = 2 };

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

// Type, state, id, sub-menu and text of the menu's item at a position; false when it cannot
// be read. Used by the hook inside the program and by the driver where menus are readable.
struct MenuItemRead {
  MENUITEMINFOA info{};
  char text[1024] = "";
};

inline bool ReadMenuItemAt(HMENU menu, int position, MenuItemRead& out) {
  out.info = MENUITEMINFOA{};
  out.info.cbSize = sizeof out.info;
  out.info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  out.text[0] = '\0';
  out.info.dwTypeData = out.text;
  out.info.cch = sizeof out.text - 1;
  return GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &out.info) != 0;
}

}  // namespace drv::hook
