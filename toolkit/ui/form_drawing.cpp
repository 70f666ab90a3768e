// The form's look: its font, its window class and the drawing of owner-drawn controls.
#include "toolkit/ui/form_parts.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/base/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tk::form_parts {

const wchar_t kFormClass[] = L"RepliqoForm";

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

LOGFONTW MessageFontAt(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Windows 10 (1607) and later give the metrics at any DPI; before, scale the system's.
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = reinterpret_cast<ForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
  if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
    return metrics.lfMessageFont;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, ScreenDpi());
    return metrics.lfMessageFont;
  }
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
  return fallback;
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
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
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

std::wstring WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, &text[0], n + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

}  // namespace

HBITMAP ScaledBitmap(HBITMAP source, int dpi) {
  BITMAP size{};
  if (!source || dpi == 96 || !GetObjectW(source, sizeof size, &size)) return source;
  const int width = MulDiv(size.bmWidth, dpi, 96), height = MulDiv(size.bmHeight, dpi, 96);
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
  if (from && to && scaled) {
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, scaled);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return scaled ? scaled : source;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

SIZE TextExtent(HWND control, Kind kind, int width) {
  SIZE size{0, 0};
  HDC dc = GetDC(control);
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  std::wstring text = WindowText(control);
  if (kind == Kind::VerticalLabel) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    for (const std::wstring& ch : Characters(text)) {
      SIZE one{};
      GetTextExtentPoint32W(dc, ch.c_str(), static_cast<int>(ch.size()), &one);
      size.cx = std::max(size.cx, one.cx);
      size.cy += metrics.tmHeight;
    }
  } else if (!text.empty()) {
    // As the static control draws: words wrap at the width, one that is longer sticks out.
    const bool oneLine = kind == Kind::LinkLabel || width <= 0;
    RECT r{0, 0, oneLine ? 0 : width, 0};
    UINT format = DT_CALCRECT | DT_EXPANDTABS | (oneLine ? DT_SINGLELINE : DT_WORDBREAK);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

void DrawVerticalText(const DRAWITEMSTRUCT& item) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(item.hDC, &metrics);
  int y = item.rcItem.top;
  for (const std::wstring& ch : Characters(WindowText(item.hwndItem))) {
    RECT line{item.rcItem.left, y, item.rcItem.right, y + metrics.tmHeight};
    DrawTextW(item.hDC, ch.c_str(), static_cast<int>(ch.size()), &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    y += metrics.tmHeight;
  }
  SelectObject(item.hDC, old);
}

}  // namespace tk::form_parts
