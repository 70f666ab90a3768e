#include "app/delivery/chat_window.h"

#include <dwmapi.h>

#include "toolkit/base/handle.h"
#include "toolkit/base/system_library.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Shown by its style yet not on screen: on another virtual desktop, or a suspended app's.
bool IsCloaked(HWND window) {
  constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED, Windows 8 and later; earlier systems fail the call
  DWORD cloaked = 0;
  // Loaded at the first probe, not with the program; without it no window counts as cloaked.
  static tk::SystemLibrary dwm(L"dwmapi.dll");
  static const tk::SystemFunction<decltype(::DwmGetWindowAttribute)> windowAttribute{dwm, "DwmGetWindowAttribute", E_FAIL};
  return SUCCEEDED(windowAttribute(window, kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// What WindowFromPoint would consider at the top level: shown, not minimised, not a window
// that lets the mouse through, and (when it has a region) holding the point in it.
bool HoldsPoint(HWND window, POINT point) {
  if (!IsWindowVisible(window) || IsIconic(window) || IsCloaked(window)) return false;
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if ((exStyle & WS_EX_TRANSPARENT) && (exStyle & WS_EX_LAYERED)) return false;
  RECT outline;
  if (!GetWindowRect(window, &outline) || !PtInRect(&outline, point)) return false;
  tk::GdiHandle<HRGN> region(CreateRectRgn(0, 0, 0, 0));
  if (!region || GetWindowRgn(window, region.get()) == ERROR) return true;  // no region: the whole outline
  return PtInRegion(region.get(), point.x - outline.left, point.y - outline.top) != FALSE;
}

struct Search {
  POINT point;
  DWORD ignoredThread;
  HWND found;
};

BOOL CALLBACK TakeFirstHolding(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (GetWindowThreadProcessId(window, nullptr) == search->ignoredThread || !HoldsPoint(window, search->point))
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND TopWindowUnderPoint(POINT point, DWORD ignoredThread) {
  HWND hit = WindowFromPoint(point);
  HWND top = hit ? GetAncestor(hit, GA_ROOT) : nullptr;
  if (!top) return nullptr;  // nothing there at all, not even one of ours
  if (GetWindowThreadProcessId(top, nullptr) != ignoredThread) return top;
  // One of our windows covers the point: look beneath it, top to bottom.
  Search search{point, ignoredThread, nullptr};
  EnumWindows(TakeFirstHolding, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowClassName(HWND window) {
  wchar_t name[256] = {};
  int length = GetClassNameW(window, name, 256);
  int first = 0;
  while (first < length && name[first] == L' ') ++first;
  while (length > first && name[length - 1] == L' ') --length;
  return tk::To936(std::wstring(name + first, static_cast<size_t>(length - first)));
}

std::string WindowImageName(HWND window) {
  // Limited query rights are granted even for processes that run with higher rights.
  tk::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessOf(window)));
  if (!process.get()) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
  DWORD name = length;
  while (name > 0 && path[name - 1] != L'\\' && path[name - 1] != L'/') --name;
  return tk::To936(std::wstring(path + name, length - name));
}

ChatTarget ChatTargetAt(POINT point, const std::vector<ChatClass>& classes) {
  ChatTarget target;
  HWND top = TopWindowUnderPoint(point, GetCurrentThreadId());
  if (!top) return target;
  std::string className = WindowClassName(top);
  // The process's image is looked up only for a class that the list names at all.
  if (!NamesChatClass(classes, className) || !IsChatClass(classes, className, WindowImageName(top))) return target;
  target.window = top;
  target.threadId = GetWindowThreadProcessId(top, &target.processId);
  target.className = className;
  return target;
}

bool IsStillChatWindow(const ChatTarget& target, const std::vector<ChatClass>& classes) {
  if (!target.window || !IsWindow(target.window)) return false;
  DWORD process = 0;
  if (GetWindowThreadProcessId(target.window, &process) != target.threadId || process != target.processId)
    return false;
  std::string className = WindowClassName(target.window);
  return className == target.className && IsChatClass(classes, className, WindowImageName(target.window));
}

}  // namespace app
