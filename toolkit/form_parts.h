#pragma once
// Shared by the form's files: the window class, the module, the font and the drawing.
#include <windows.h>

#include "toolkit/form.h"

namespace tk::form_parts {

extern const wchar_t kFormClass[];
// A message id of the form class (sent only by Form::Post).
constexpr UINT kRunPostedMessage = WM_APP;

HINSTANCE ModuleInstance();
// The message font of the system, made once.
HFONT UiFont();
void RegisterFormClass(WNDPROC windowProc);

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};
ControlClass ClassOf(const ControlDef& c);

// An owner-drawn vertical label: its text one character under the other.
void DrawVerticalText(const DRAWITEMSTRUCT& item);

}  // namespace tk::form_parts
