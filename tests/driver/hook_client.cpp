// The client side of the message hook the driver places in a program under test: the queries
// it answers inside the program (posted-message barriers, menus) and the menus read with it.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "tests/driver/driver_internal.h"
#include "tests/driver/hook_protocol.h"

namespace drv {

using namespace internal;

namespace {

class Hooks {
public:
  static Hooks& Instance() {
    static Hooks hooks;
    return hooks;
  }

  // Places the hook on the thread once; false when the hook library is not available.
  bool Ensure(DWORD threadId, DWORD processId) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.thread == threadId && e.process == processId) return true;
    if (!Load()) return false;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc_, module_, threadId);
    if (!hook) return false;
    entries_.push_back({threadId, processId, hook});
    return true;
  }

  void Release(DWORD processId) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].process != processId) continue;
      UnhookWindowsHookEx(entries_[i].hook);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

private:
  struct Entry {
    DWORD thread;
    DWORD process;
    HHOOK hook;
  };

  bool Load() {
    if (proc_) return true;
    if (tried_) return false;
    tried_ = true;
    std::vector<std::string> candidates;
    if (!TestBinDir().empty()) candidates.push_back(JoinPath(TestBinDir(), hook::kHookDll));
    char self[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string own(self, n);
    if (size_t cut = own.find_last_of('\\'); cut != std::string::npos)
      candidates.push_back(JoinPath(own.substr(0, cut), hook::kHookDll));
    for (const std::string& path : candidates) {
      module_ = LoadLibraryA(path.c_str());
      if (!module_) continue;
      proc_ = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, hook::kHookExport)));
      if (proc_) return true;
      FreeLibrary(module_);
      module_ = nullptr;
    }
    return false;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  HMODULE module_ = nullptr;
  HOOKPROC proc_ = nullptr;
  bool tried_ = false;
};

std::atomic<DWORD> querySequence{0};

}  // namespace

bool internal::Query(HWND hwnd, unsigned kind, DWORD timeoutMs, std::string* reply, const std::string* request) {
  DWORD processId = 0;
  DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
  if (!threadId || !Hooks::Instance().Ensure(threadId, processId)) return false;
  static const UINT message = RegisterWindowMessageA(hook::kQueryMessage);
  DWORD sequence = ++querySequence & 0xFFFFFF;
  DWORD self = GetCurrentProcessId();
  ScopedHandle done(CreateEventA(nullptr, TRUE, FALSE, hook::ReplyName("done", self, sequence).c_str()));
  if (!done) return false;
  ScopedHandle mapping(nullptr);
  if (reply || request) {
    mapping.h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, hook::kReplyBytes,
                                   hook::ReplyName("reply", self, sequence).c_str());
    if (!mapping) return false;
  }
  if (request) {
    void* view = MapViewOfFile(mapping.h, FILE_MAP_WRITE, 0, 0, hook::kReplyBytes);
    if (!view) return false;
    std::memcpy(view, request->data(), request->size() < hook::kReplyBytes ? request->size() : hook::kReplyBytes);
    UnmapViewOfFile(view);
  }
  if (!PostMessageA(hwnd, message, kind | (sequence << 8), static_cast<LPARAM>(self))) return false;
  ULONGLONG deadline = Now() + timeoutMs;
  for (;;) {
    if (WaitForSingleObject(done.h, kPollMs) == WAIT_OBJECT_0) break;
    // A window destroyed meanwhile drops the query with it.
    if (!IsWindow(hwnd) || Now() >= deadline) return false;
  }
  if (reply) {
    void* view = MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, hook::kReplyBytes);
    if (!view) return false;
    DWORD used = 0;
    std::memcpy(&used, view, sizeof used);
    if (used > hook::kReplyBytes - sizeof used) used = 0;
    reply->assign(static_cast<const char*>(view) + sizeof used, used);
    UnmapViewOfFile(view);
  }
  return true;
}

void internal::ReleaseHooks(DWORD processId) { Hooks::Instance().Release(processId); }

namespace {

std::vector<MenuItem> ReadMenuDirect(HMENU menu) {
  std::vector<MenuItem> items;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    hook::MenuItemRead read;
    if (!hook::ReadMenuItemAt(menu, i, read)) continue;
    const MENUITEMINFOW& info = read.info;
    const char* text = read.text;
    MenuItem item;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    if (!item.separator) item.text = text;
    item.id = info.wID;
    item.checked = (info.fState & MFS_CHECKED) != 0;
    item.disabled = (info.fState & (MFS_DISABLED | MFS_GRAYED)) != 0;
    if (info.hSubMenu) item.items = ReadMenuDirect(info.hSubMenu);
    items.push_back(std::move(item));
  }
  return items;
}

// Rebuilds the item tree from the hook's depth-first records.
bool ParseMenu(const std::string& bytes, size_t& at, DWORD depth, std::vector<MenuItem>& out) {
  while (at + sizeof(hook::MenuRecord) <= bytes.size()) {
    hook::MenuRecord record;
    std::memcpy(&record, bytes.data() + at, sizeof record);
    if (record.depth < depth) return true;
    if (record.depth > depth) {
      if (out.empty()) return false;
      if (!ParseMenu(bytes, at, depth + 1, out.back().items)) return false;
      continue;
    }
    at += sizeof record;
    if (at + record.textLength > bytes.size()) return false;
    MenuItem item;
    item.text.assign(bytes.data() + at, record.textLength);
    at += record.textLength;
    item.id = record.id;
    item.separator = (record.type & MFT_SEPARATOR) != 0;
    item.checked = (record.state & MFS_CHECKED) != 0;
    item.disabled = (record.state & (MFS_DISABLED | MFS_GRAYED)) != 0;
    out.push_back(std::move(item));
  }
  return true;
}

}  // namespace

// ---- Menus --------------------------------------------------------------------------------

std::optional<std::vector<MenuItem>> ReadMenuBar(HWND window, DWORD timeoutMs) {
  HMENU bar = GetMenu(window);
  if (!bar) return std::nullopt;
  // Menu handles of another process are readable on some systems only; ask the hook there.
  if (GetMenuItemCount(bar) >= 0) return ReadMenuDirect(bar);
  std::string reply;
  if (!Query(window, hook::kMenuBar, timeoutMs, &reply)) return std::nullopt;
  std::vector<MenuItem> items;
  size_t at = 0;
  if (!ParseMenu(reply, at, 0, items)) return std::nullopt;
  return items;
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& bar, const std::vector<std::string>& path) {
  const std::vector<MenuItem>* level = &bar;
  const MenuItem* found = nullptr;
  for (const std::string& text : path) {
    found = nullptr;
    for (const MenuItem& item : *level)
      if (!item.separator && item.text == text) {
        found = &item;
        break;
      }
    if (!found) return nullptr;
    level = &found->items;
  }
  return found;
}

std::optional<bool> MenuChecked(HWND window, const std::vector<std::string>& path) {
  auto bar = ReadMenuBar(window);
  if (!bar) return std::nullopt;
  const MenuItem* item = FindMenuItem(*bar, path);
  if (!item) return std::nullopt;
  return item->checked;
}

bool InvokeMenu(HWND window, const std::vector<std::string>& path) {
  auto bar = ReadMenuBar(window);
  if (!bar) return false;
  const MenuItem* item = FindMenuItem(*bar, path);
  if (!item || item->disabled || item->separator || !item->items.empty()) return false;
  if (!IsWindowEnabled(window)) return false;
  return PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item->id), 0), 0);
}

// ---- The notification-area icon ------------------------------------------------------------

bool TrayIconShown(HWND owner, UINT iconId) {
  // Changing nothing of an icon succeeds exactly when the shell holds one of that window and id.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = iconId;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool SendTrayMouse(HWND owner, UINT callbackMessage, UINT mouseMessage, UINT iconId) {
  return PostMessageW(owner, callbackMessage, iconId, mouseMessage) != FALSE;
}

std::optional<std::vector<MenuItem>> OpenTrayMenu(HWND owner, UINT callbackMessage, HWND* menuWindow, UINT iconId,
                                                 DWORD timeoutMs) {
  DWORD processId = 0;
  GetWindowThreadProcessId(owner, &processId);
  if (!SendTrayMouse(owner, callbackMessage, WM_RBUTTONUP, iconId)) return std::nullopt;
  HWND popup = WaitTopWindow(processId, Match().Class("#32768"), timeoutMs);
  if (!popup) return std::nullopt;
  if (menuWindow) *menuWindow = popup;
  // The menu of another process cannot be read from outside under Wine: the hook reads it.
  std::string reply;
  if (!Query(popup, hook::kPopupMenu, timeoutMs, &reply)) return std::nullopt;
  std::vector<MenuItem> items;
  size_t at = 0;
  if (!ParseMenu(reply, at, 0, items)) return std::nullopt;
  return items;
}

bool ChooseTrayMenuItem(HWND owner, UINT callbackMessage, const std::string& text, UINT iconId, DWORD timeoutMs) {
  HWND popup = nullptr;
  auto items = OpenTrayMenu(owner, callbackMessage, &popup, iconId, timeoutMs);
  if (!items) return false;
  const MenuItem* item = FindMenuItem(*items, {text});
  // Esc closes the menu; the item's command then reaches the owner as the menu would send it.
  PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  if (!WaitClosed(popup, timeoutMs) || !item || item->disabled || item->separator) return false;
  return PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item->id), 0), 0) != FALSE;
}

// ---- Texts in their fonts ------------------------------------------------------------------

std::optional<std::vector<TextFit>> ReadControls(HWND window, DWORD timeoutMs) {
  std::string reply;
  if (!Query(window, hook::kTextFit, timeoutMs, &reply)) return std::nullopt;
  std::vector<TextFit> fits;
  for (size_t at = 0; at + sizeof(hook::TextFitRecord) <= reply.size();) {
    hook::TextFitRecord record;
    std::memcpy(&record, reply.data() + at, sizeof record);
    at += sizeof record;
    if (at + record.textLength > reply.size()) return std::nullopt;
    TextFit fit;
    fit.id = static_cast<int>(record.id);
    fit.kind = record.kind;
    fit.text.assign(reply.data() + at, record.textLength);
    fit.room = {record.roomWidth, record.roomHeight};
    fit.needed = {record.neededWidth, record.neededHeight};
    fit.box = record.box;
    fit.drawn = record.textBox;
    fit.order = static_cast<int>(record.order);
    fit.direct = record.direct != 0;
    at += record.textLength;
    fits.push_back(std::move(fit));
  }
  return fits;
}

std::optional<std::vector<TextFit>> ReadTextFits(HWND window, DWORD timeoutMs) {
  auto all = ReadControls(window, timeoutMs);
  if (!all) return std::nullopt;
  std::vector<TextFit> texts;
  for (TextFit& f : *all)
    if (f.HasText()) texts.push_back(std::move(f));
  return texts;
}

std::vector<std::string> TextOverlaps(const std::vector<TextFit>& controls) {
  auto meet = [](const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != 0;
  };
  auto name = [](const TextFit& f) {
    return "control " + std::to_string(f.id) + (f.text.empty() ? std::string() : " \"" + f.text + "\"");
  };
  auto where = [](const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
  };
  std::vector<std::string> found;
  for (size_t i = 0; i < controls.size(); ++i) {
    const TextFit& text = controls[i];
    if (!text.HasText() || IsRectEmpty(&text.drawn)) continue;
    for (size_t j = 0; j < controls.size(); ++j) {
      const TextFit& other = controls[j];
      if (i == j) continue;
      if (other.HasText() && j > i && meet(text.drawn, other.drawn)) {
        found.push_back("the texts of " + name(text) + " at " + where(text.drawn) + " and " + name(other) + " at " +
                        where(other.drawn) + " overlap");
      } else if (text.direct && other.direct && other.order < text.order && other.kind != hook::kGroupText &&
                 meet(text.drawn, other.box)) {
        // Group boxes are drawn beneath the controls placed on them and leave their inside clear.
        found.push_back(name(other) + " at " + where(other.box) + " lies over the text of " + name(text) + " at " +
                        where(text.drawn));
      }
    }
  }
  return found;
}

bool SimulateDpiChange(HWND window, int dpi, int fromDpi, DWORD timeoutMs) {
  DWORD values[2] = {static_cast<DWORD>(dpi), static_cast<DWORD>(fromDpi)};
  std::string request(reinterpret_cast<const char*>(values), sizeof values);
  return Query(window, hook::kDpiChange, timeoutMs, nullptr, &request);
}

}  // namespace drv
