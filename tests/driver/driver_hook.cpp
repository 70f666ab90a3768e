// Message hook the driver places on a thread of the program under test. It answers queries
// that another process cannot answer by itself under every system (the menu bar's items and
// states) and marks the point where the thread has taken every message posted before.
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/driver/hook_protocol.h"

namespace {

using drv::hook::MenuRecord;

class Writer {
public:
  Writer(char* base, DWORD capacity) : base_(base), capacity_(capacity) {}
  bool Put(const void* data, DWORD n) {
    if (used_ + n > capacity_) return false;
    std::memcpy(base_ + used_, data, n);
    used_ += n;
    return true;
  }
  DWORD Used() const { return used_; }

private:
  char* base_;
  DWORD capacity_;
  DWORD used_ = 0;
};

bool WriteMenu(Writer& out, HMENU menu, DWORD depth) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    drv::hook::MenuItemRead read;
    if (!drv::hook::ReadMenuItemAt(menu, i, read)) continue;
    const MENUITEMINFOW& info = read.info;
    char* text = read.text;
    if (info.fType & MFT_SEPARATOR) text[0] = '\0';
    MenuRecord record{depth, info.wID, info.fType, info.fState, static_cast<DWORD>(std::strlen(text))};
    if (!out.Put(&record, sizeof record) || !out.Put(text, record.textLength)) return false;
    if (info.hSubMenu && !WriteMenu(out, info.hSubMenu, depth + 1)) return false;
  }
  return true;
}

void Answer(const MSG& msg) {
  unsigned kind = static_cast<unsigned>(msg.wParam & 0xFF);
  DWORD sequence = static_cast<DWORD>(msg.wParam >> 8);
  DWORD driverPid = static_cast<DWORD>(msg.lParam);
  if (kind == drv::hook::kMenuBar) {
    std::string name = drv::hook::ReplyName("reply", driverPid, sequence);
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str())) {
      if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, drv::hook::kReplyBytes)) {
        char* base = static_cast<char*>(view);
        Writer out(base + sizeof(DWORD), drv::hook::kReplyBytes - sizeof(DWORD));
        HMENU bar = GetMenu(msg.hwnd);
        DWORD used = bar && WriteMenu(out, bar, 0) ? out.Used() : 0;
        std::memcpy(base, &used, sizeof used);
        UnmapViewOfFile(view);
      }
      CloseHandle(mapping);
    }
  }
  if (HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, drv::hook::ReplyName("done", driverPid, sequence).c_str())) {
    SetEvent(done);
    CloseHandle(done);
  }
}

}  // namespace

extern "C" LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
  try {
    static const UINT query = RegisterWindowMessageA(drv::hook::kQueryMessage);
    if (code == HC_ACTION && removal == PM_REMOVE) {
      MSG* msg = reinterpret_cast<MSG*>(lParam);
      if (msg->message == query && query != 0) {
        Answer(*msg);
        msg->message = WM_NULL;
      }
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, removal, lParam);
}
