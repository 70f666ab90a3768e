// The form's look: its font, its window class and the drawing of owner-drawn controls.
#include "toolkit/form_parts.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "toolkit/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tk::form_parts {

const wchar_t kFormClass[] = L"RepliqoForm";

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

HFONT UiFont() {
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return CreateFontIndirectW(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

void RegisterFormClass(WNDPROC windowProc) {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  // A Unicode class: the windows keep their texts as UTF-16 whatever the system's code page.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

// The characters of a UTF-16 text (a surrogate pair is one character).
std::vector<std::wstring> Characters(const std::wstring& text) {
  std::vector<std::wstring> chars;
  for (size_t i = 0; i < text.size();) {
    size_t n = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

}  // namespace

void DrawVerticalText(const DRAWITEMSTRUCT& item) {
  wchar_t buffer[256];
  int n = GetWindowTextW(item.hwndItem, buffer, 256);
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(item.hDC, &metrics);
  int y = item.rcItem.top;
  for (const std::wstring& ch : Characters(std::wstring(buffer, n > 0 ? n : 0))) {
    RECT line{item.rcItem.left, y, item.rcItem.right, y + metrics.tmHeight};
    DrawTextW(item.hDC, ch.c_str(), static_cast<int>(ch.size()), &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    y += metrics.tmHeight;
  }
  SelectObject(item.hDC, old);
}

}  // namespace tk::form_parts
