// Message boxes and input boxes.
#include "tests/driver/driver_internal.h"

namespace drv {

using namespace internal;

// ---- Message boxes and input boxes --------------------------------------------------------

namespace {
bool IsDialog(HWND hwnd) { return IsWindow(hwnd) && lstrcmpiA(ClassName(hwnd).c_str(), kDialogClass) == 0; }
HWND FirstOfClass(HWND parent, const char* cls) {
  for (HWND child : Children(parent))
    if (lstrcmpiA(ClassName(child).c_str(), cls) == 0) return child;
  return nullptr;
}
}  // namespace

bool MessageBoxInfo::HasButton(int id) const {
  for (int b : buttons)
    if (b == id) return true;
  return false;
}

bool IsMessageBox(HWND hwnd) {
  if (!IsDialog(hwnd) || FirstOfClass(hwnd, "Edit")) return false;
  HWND text = GetDlgItem(hwnd, kMessageBoxTextId);
  return text && lstrcmpiA(ClassName(text).c_str(), "Static") == 0;
}

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  if (!IsMessageBox(box)) return info;
  info.box = box;
  info.title = Text(box);
  info.text = Text(GetDlgItem(box, kMessageBoxTextId));
  info.owner = GetWindow(box, GW_OWNER);
  for (HWND child : Children(box))
    if (IsWindowVisible(child) && lstrcmpiA(ClassName(child).c_str(), "Button") == 0)
      info.buttons.push_back(GetDlgCtrlID(child));
  return info;
}

bool IsInputBox(HWND hwnd) { return IsDialog(hwnd) && FirstOfClass(hwnd, "Edit") != nullptr; }

InputBoxInfo ReadInputBox(HWND box) {
  InputBoxInfo info;
  if (!IsInputBox(box)) return info;
  info.box = box;
  info.title = Text(box);
  info.owner = GetWindow(box, GW_OWNER);
  info.edit = FirstOfClass(box, "Edit");
  info.text = Text(info.edit);
  for (HWND child : Children(box))
    if (lstrcmpiA(ClassName(child).c_str(), "Static") == 0 && !(info.prompt = Text(child)).empty()) break;
  return info;
}

bool PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && Click(button);
}

bool Answer(HWND dialog, int id, DWORD timeoutMs) { return PressButton(dialog, id) && WaitClosed(dialog, timeoutMs); }

namespace {
// The key goes to the dialog's focus control, as the keyboard sends it. A box just found may
// not have taken the focus or become able to act yet (a loaded machine shows it in steps):
// wait for that rather than press into the gap.
bool PressDialogKey(HWND dialog, UINT virtualKey) {
  HWND target = dialog;
  WaitUntil([&] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    target = dialog;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui) && gui.hwndFocus &&
        IsChild(dialog, gui.hwndFocus))
      target = gui.hwndFocus;
    return target != dialog && CanAct(target);
  }, 5000);
  return PressKey(target, virtualKey);
}
}  // namespace

bool PressEsc(HWND dialog) { return PressDialogKey(dialog, VK_ESCAPE); }
bool PressEnter(HWND dialog) { return PressDialogKey(dialog, VK_RETURN); }

bool TypeInto(HWND inputBox, const std::string& text) {
  HWND edit = FirstOfClass(inputBox, "Edit");
  return edit && SetText(edit, text);
}

}  // namespace drv
