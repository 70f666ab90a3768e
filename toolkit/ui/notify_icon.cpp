// The form's icon in the notification area: added with the window, put back when the shell
// restarts ("TaskbarCreated"), removed with the window or when the program ends, and the
// click and menu it offers.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "toolkit/base/system_library.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/form.h"
#include "toolkit/ui/form_parts.h"

namespace tk {

namespace {

// The windows whose icons are shown, so that the end of the program can remove them (the
// process ends without destroying its windows, and the shell would keep a dead icon).
std::vector<HWND>& ShownIcons() {
  static std::vector<HWND> windows;
  return windows;
}

BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW* data) {
  static const SystemFunction<decltype(::Shell_NotifyIconW)> notify{ShellLibrary(), "Shell_NotifyIconW", FALSE};
  return notify(message, data);
}

NOTIFYICONDATAW IconData(HWND hwnd) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd;
  data.uID = kTrayIconId;
  return data;
}

void DeleteIcon(HWND hwnd) {
  NOTIFYICONDATAW data = IconData(hwnd);
  NotifyIcon(NIM_DELETE, &data);
}

}  // namespace

UINT TrayMessage() { return form_parts::kTrayMessage; }

void RemoveTrayIcons() {
  for (HWND hwnd : ShownIcons()) DeleteIcon(hwnd);
  ShownIcons().clear();
}

void Form::AddTrayIcon() {
  StartAddingTrayIcon();
  EndAddingTrayIcon();
}

void Form::StartAddingTrayIcon() {
  if (!layout_.trayIcon || !hwnd_ || trayAdding_) return;
  if (!trayMenu_ && !layout_.trayMenu.empty()) {
    trayMenu_.reset(CreatePopupMenu());
    for (const MenuDef& m : layout_.trayMenu) {
      if (!m.text) AppendMenuW(trayMenu_.get(), MF_SEPARATOR, 0, nullptr);
      else AppendMenuW(trayMenu_.get(), MF_STRING, static_cast<UINT_PTR>(m.id), WideFrom936(m.text).c_str());
    }
  }
  NOTIFYICONDATAW data = IconData(hwnd_);
  data.uFlags = NIF_MESSAGE | NIF_TIP | (smallIcon_ ? NIF_ICON : 0);
  data.uCallbackMessage = form_parts::kTrayMessage;
  data.hIcon = smallIcon_.get();
  std::wstring tip = WideFrom936(layout_.caption);
  const size_t room = sizeof data.szTip / sizeof data.szTip[0] - 1;
  if (tip.size() > room) tip.resize(room);
  std::wcsncpy(data.szTip, tip.c_str(), room);
  // A restarted shell has forgotten the icon: adding it again is what it asks for.
  if (trayShown_) DeleteIcon(hwnd_);
  trayShown_ = false;
  trayAdded_ = false;
  // The shell copies the icon's bits and the texts: the call needs nothing of the form's
  // thread, and the window stays until the form has joined the worker.
  trayAdding_ = std::make_unique<Beside>([this, data]() mutable { trayAdded_ = NotifyIcon(NIM_ADD, &data) != FALSE; });
}

void Form::EndAddingTrayIcon() {
  if (!trayAdding_) return;
  trayAdding_->Join();
  trayAdding_.reset();
  trayShown_ = trayAdded_;
  auto& shown = ShownIcons();
  if (trayShown_ && std::find(shown.begin(), shown.end(), hwnd_) == shown.end()) shown.push_back(hwnd_);
}

void Form::RemoveTrayIcon() {
  EndAddingTrayIcon();
  if (!trayShown_) return;
  DeleteIcon(hwnd_);
  trayShown_ = false;
  auto& shown = ShownIcons();
  shown.erase(std::remove(shown.begin(), shown.end(), hwnd_), shown.end());
}

void Form::HandleTrayMessage(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONUP) {
    if (layout_.trayClicked) {
      Handler handler = layout_.trayClicked;
      handler(*this);
    }
    return;
  }
  if ((mouseMessage != WM_RBUTTONUP && mouseMessage != WM_CONTEXTMENU) || !trayMenu_) return;
  if (layout_.trayMenuOpening) {
    Handler handler = layout_.trayMenuOpening;
    handler(*this);
  }
  // The menu closes when the user clicks elsewhere only if its owner is in the foreground.
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(hwnd_);
  TrackPopupMenu(trayMenu_.get(), TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, hwnd_, nullptr);
  PostMessageW(hwnd_, WM_NULL, 0, 0);
}

}  // namespace tk
