#pragma once
// Shared by the form's files: the window class, the module, the font and the drawing.
#include <windows.h>

#include <string>

#include "toolkit/ui/form.h"

namespace tk::form_parts {

extern const wchar_t kFormClass[];
// A message id of the form class (sent only by Form::Post).
constexpr UINT kRunPostedMessage = WM_APP;
// What the form's notification-area icon sends it (see TrayMessage).
constexpr UINT kTrayMessage = WM_APP + 1;
// The timer that runs FormLayout::shown after the window first shows; below the tables' ids
// (>= 100).
constexpr UINT_PTR kShownTimer = 3;

HINSTANCE ModuleInstance();
// The system's message font at that DPI.
LOGFONTW MessageFontAt(int dpi);
void RegisterFormClass(WNDPROC windowProc);

struct ControlClass {
  std::wstring className;
  DWORD style;
  DWORD exStyle;
};
ControlClass ClassOf(const ControlDef& c);

// An owner-drawn vertical label: its text one character under the other.
void DrawVerticalText(const DRAWITEMSTRUCT& item);

// A copy of the bitmap scaled from 96 DPI to `dpi`, smoothed; the source at 96 DPI or when
// the copy cannot be made (the caller owns both).
HBITMAP ScaledBitmap(HBITMAP source, int dpi);

// The screen's dots per inch (the system's, which a DPI-aware program is given).
int ScreenDpi();
// The size the control's text takes in its font, laid out as the control draws it: a label
// wraps at `width` (0: one line), a link label keeps one line, a vertical label stacks its
// characters.
SIZE TextExtent(HWND control, Kind kind, int width);

}  // namespace tk::form_parts
