// Waiting, finding windows and reading their properties.
#include "tests/driver/driver_internal.h"

#include <commctrl.h>

#include "tests/driver/hook_protocol.h"

namespace drv {

using namespace internal;

// ---- Waiting ------------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs) {
  ULONGLONG deadline = Now() + timeoutMs;
  for (;;) {
    if (predicate()) return true;
    if (Now() >= deadline) return false;
    Sleep(kPollMs);
  }
}

bool Settle(HWND anyWindowOfThread, DWORD timeoutMs) {
  // Posted messages are taken in order: once a marker posted now has been taken, so has all
  // posted before it; a second marker covers what the handlers of those posted meanwhile.
  if (Query(anyWindowOfThread, hook::kBarrier, timeoutMs, nullptr))
    return Query(anyWindowOfThread, hook::kBarrier, timeoutMs, nullptr);
  // Without the hook: sent messages overtake posted ones, so round trips with a pause
  // between them are the best approximation.
  for (int round = 0; round < 3; ++round) {
    if (!Send(anyWindowOfThread, WM_NULL, 0, 0, nullptr, timeoutMs)) return false;
    Sleep(kPollMs);
  }
  return true;
}

// ---- Finding windows ----------------------------------------------------------------------

bool Match::operator()(HWND hwnd) const {
  if (!IsWindow(hwnd)) return false;
  if (visibleOnly && !IsWindowVisible(hwnd)) return false;
  if (cls && lstrcmpiA(ClassName(hwnd).c_str(), cls->c_str()) != 0) return false;
  if (owner && GetWindow(hwnd, GW_OWNER) != *owner) return false;
  if (id && GetDlgCtrlID(hwnd) != *id) return false;
  if (text || prefix) {
    std::string t = drv::Text(hwnd);
    if (text && t != *text) return false;
    if (prefix && t.compare(0, prefix->size(), *prefix) != 0) return false;
  }
  return true;
}

std::vector<HWND> TopWindows(DWORD processId, bool visibleOnly) {
  std::vector<HWND> windows;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == processId && (!visibleOnly || IsWindowVisible(h))) windows.push_back(h);
  }
  return windows;
}

HWND FindTopWindow(DWORD processId, const Match& match) {
  for (HWND h : TopWindows(processId, match.visibleOnly))
    if (match(h)) return h;
  return nullptr;
}

HWND WaitTopWindow(DWORD processId, const Match& match, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(processId, match)) != nullptr; }, timeoutMs);
  return found;
}

std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly) {
  std::vector<HWND> windows;
  DWORD processId = 0;
  GetWindowThreadProcessId(owner, &processId);
  for (HWND h : TopWindows(processId, visibleOnly))
    if (GetWindow(h, GW_OWNER) == owner) windows.push_back(h);
  return windows;
}

bool WaitClosed(HWND hwnd, DWORD timeoutMs) {
  return WaitUntil([hwnd] { return !IsWindow(hwnd) || !IsWindowVisible(hwnd); }, timeoutMs);
}

bool WaitVisible(HWND hwnd, bool visible, DWORD timeoutMs) {
  return WaitUntil([=] { return IsWindow(hwnd) && (IsWindowVisible(hwnd) != FALSE) == visible; }, timeoutMs);
}

// ---- Window and control properties --------------------------------------------------------

std::string StoredCaption(HWND hwnd) {
  wchar_t caption[1024] = L"";
  return Narrow(std::wstring(caption, GetWindowTextW(hwnd, caption, 1024)));
}

std::string Text(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTimeout, &length)) return StoredCaption(hwnd);
  // Room for an ANSI window's double-byte characters, which it may count twice.
  std::wstring text(length + 2, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_NORMAL, kTimeout,
                           &copied))
    return "";
  text.resize(copied < text.size() ? copied : text.size());
  return Narrow(text);
}

std::string ClassName(HWND hwnd) {
  char name[256] = "";
  return std::string(name, GetClassNameA(hwnd, name, sizeof name));
}

int ControlId(HWND hwnd) { return GetDlgCtrlID(hwnd); }
bool IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
bool IsEnabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
LONG Style(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT RectInParent(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  MapWindowPoints(HWND_DESKTOP, GetAncestor(hwnd, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT RectRelativeTo(HWND hwnd, HWND reference) {
  RECT r = ScreenRect(hwnd);
  RECT base = ScreenRect(reference);
  OffsetRect(&r, -base.left, -base.top);
  return r;
}

SIZE OuterSize(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

RECT ClientScreenRect(HWND hwnd) {
  RECT r = ClientRect(hwnd);
  MapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT WorkArea(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) return RECT{};
  return info.rcWork;
}

HWND Owner(HWND hwnd) { return GetWindow(hwnd, GW_OWNER); }

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  CollectChildren(parent, children);
  return children;
}

HWND Control(HWND parent, int id) {
  if (HWND direct = GetDlgItem(parent, id)) return direct;
  for (HWND child : Children(parent))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

HWND FindControl(HWND parent, const Match& match, int nth) {
  for (HWND child : Children(parent))
    if (match(child) && nth-- == 0) return child;
  return nullptr;
}

HWND WaitControl(HWND parent, const Match& match, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindControl(parent, match)) != nullptr; }, timeoutMs);
  return found;
}

int CheckState(HWND button) {
  DWORD_PTR state = 0;
  return Send(button, BM_GETCHECK, 0, 0, &state) ? static_cast<int>(state) : -1;
}

int ProgressPosition(HWND progress) {
  DWORD_PTR position = 0;
  return Send(progress, PBM_GETPOS, 0, 0, &position) ? static_cast<int>(position) : -1;
}

std::pair<int, int> ProgressRange(HWND progress) {
  DWORD_PTR low = 0, high = 0;
  Send(progress, PBM_GETRANGE, TRUE, 0, &low);
  Send(progress, PBM_GETRANGE, FALSE, 0, &high);
  return {static_cast<int>(low), static_cast<int>(high)};
}

// ---- Screenshots ----------------------------------------------------------------------------

bool SaveScreenshot(HWND window, const std::string& path) {
  RECT r = ScreenRect(window);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = bitmap && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
  }
  if (ok) {
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    info.bmiHeader.biSizeImage = imageBytes;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    bytes.append(static_cast<const char*>(bits), imageBytes);
    ok = WriteFileBytes(path, bytes);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace drv
