// The form's look: its font, its window class and the drawing of owner-drawn controls.
#include "toolkit/form_parts.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "toolkit/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tk::form_parts {

const char kFormClass[] = "RepliqoForm";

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

namespace {

// Walks a code page 936 text character by character, stepping as the system draws it.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    size_t n = tk::CharLength936(text.data(), text.size(), i, tk::Stepping::LeadTakesNext);
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

}  // namespace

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

}  // namespace tk::form_parts
