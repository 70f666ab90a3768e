#include "toolkit/ui/dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/base/caught.h"
#include "toolkit/base/system_library.h"
#include "toolkit/base/text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tk {

namespace {

int ShowMessageBox(const std::wstring& text, UINT type, const std::string& title, HWND owner) {
  UINT flags = type | (owner ? 0 : MB_TASKMODAL);
  switch (MessageBoxW(owner, text.c_str(), WideFrom936(title).c_str(), flags)) {
    case IDOK: return kOk;
    case IDCANCEL: return kCancel;
    case IDABORT: return kAbort;
    case IDRETRY: return kRetry;
    case IDIGNORE: return kIgnore;
    case IDYES: return kYes;
    case IDNO: return kNo;
    default: return kCancel;
  }
}

}  // namespace

int MessageBox(const std::string& text, UINT type, const std::string& title, HWND owner) {
  return ShowMessageBox(WideFrom936(text), type, title, owner);
}

int MessageBox(const std::wstring& text, UINT type, const std::string& title, HWND owner) {
  return ShowMessageBox(text, type, title, owner);
}

namespace {

struct InputState {
  const std::string* prompt;
  const std::string* title;
  const std::string* initial;
  std::string typed;
  int mode;
};

// In-memory dialog template: DLGTEMPLATE, then per item a DLGITEMTEMPLATE, each DWORD-aligned.
class TemplateWriter {
public:
  void Word(WORD w) { bytes_.push_back(static_cast<BYTE>(w)), bytes_.push_back(static_cast<BYTE>(w >> 8)); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(const wchar_t* s) {
    do Word(static_cast<WORD>(*s)); while (*s++);
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom) {
    Align();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(x), Word(y), Word(cx), Word(cy), Word(id);
    Word(0xFFFF), Word(atom);  // predefined class by atom
    Text(L"");
    Word(0);  // no creation data
  }
  DLGTEMPLATE* Get() { return reinterpret_cast<DLGTEMPLATE*>(bytes_.data()); }

private:
  std::vector<BYTE> bytes_;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
      case WM_INITDIALOG: {
        state = reinterpret_cast<InputState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, WideFrom936(*state->title).c_str());
        SetDlgItemTextW(dialog, kInputPromptId, WideFrom936(*state->prompt).c_str());
        SetDlgItemTextW(dialog, IDOK, WideFrom936("确定").c_str());
        SetDlgItemTextW(dialog, IDCANCEL, WideFrom936("取消").c_str());
        HWND edit = GetDlgItem(dialog, kInputEditId);
        SetWindowTextW(edit, WideFrom936(*state->initial).c_str());
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        if (state->mode == 4) SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
        return FALSE;
      }
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state) {
          HWND edit = GetDlgItem(dialog, kInputEditId);
          int n = GetWindowTextLengthW(edit);
          std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
          n = GetWindowTextW(edit, &wide[0], n + 1);
          wide.resize(static_cast<size_t>(n > 0 ? n : 0));
          std::string text = To936(wide);
          if (state->mode == 3 && text.find_first_not_of("0123456789.-") != std::string::npos) {
            MessageBeep(MB_ICONHAND);
            return TRUE;
          }
          state->typed = text;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        break;
      default: break;
    }
  } catch (...) {
    RecordCaught("input box procedure");
  }
  return FALSE;
}

}  // namespace

bool InputBox(HWND owner, const std::string& prompt, const std::string& title, const std::string& initial, std::string& value,
              int mode) {
  if (mode < 1 || mode > 4) mode = 1;
  TemplateWriter t;
  // Dialog units; the system font of the template is the message font.
  const short width = 240, height = 96;
  t.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Dword(0);
  t.Word(4);  // items
  t.Word(0), t.Word(0), t.Word(width), t.Word(height);
  t.Word(0), t.Word(0);  // no menu, default class
  t.Text(L"");           // title set at WM_INITDIALOG (code page 936 text)
  t.Word(9);
  t.Text(L"MS Shell Dlg");
  t.Item(SS_LEFT, 8, 8, width - 16, 36, kInputPromptId, 0x0082);
  t.Item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (mode == 2 ? ES_NUMBER : 0), 8, 48, width - 16, 14, kInputEditId,
         0x0081);
  t.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, width - 112, 72, 50, 16, IDOK, 0x0080);
  t.Item(WS_TABSTOP | BS_PUSHBUTTON, width - 58, 72, 50, 16, IDCANCEL, 0x0080);
  InputState state{&prompt, &title, &initial, {}, mode};
  // The caller's window, not whichever is active: after another box has just closed, the
  // activation may not be back yet (a busy system, or the user elsewhere), and an unowned
  // box would leave the window beneath it taking clicks.
  INT_PTR result = DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(&__ImageBase), t.Get(), owner, InputProc,
                                           reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return false;
  value = state.typed;
  return true;
}

bool ChooseFile(HWND owner, bool save, const std::string& title, const std::string& filter,
                const std::string& extension, const std::wstring& suggested, std::wstring* path) {
  std::wstring patterns = WideFrom936(filter);
  for (wchar_t& c : patterns)
    if (c == L'|') c = L'\0';
  patterns += L'\0';
  const std::wstring caption = WideFrom936(title), defaultExtension = WideFrom936(extension);
  // Long enough for the longest path the system's dialogs give.
  std::vector<wchar_t> chosen(32768, L'\0');
  suggested.copy(chosen.data(), std::min(suggested.size(), chosen.size() - 1));
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = patterns.c_str();
  ofn.lpstrFile = chosen.data();
  ofn.nMaxFile = static_cast<DWORD>(chosen.size());
  ofn.lpstrTitle = caption.c_str();
  ofn.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
              (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  // The file dialogs are loaded when first asked for, not with the program.
  static SystemLibrary dialogs(L"comdlg32.dll");
  static const SystemFunction<decltype(::GetSaveFileNameW)> saveName{dialogs, "GetSaveFileNameW", FALSE};
  static const SystemFunction<decltype(::GetOpenFileNameW)> openName{dialogs, "GetOpenFileNameW", FALSE};
  const SystemFunction<decltype(::GetOpenFileNameW)>& choose = save ? saveName : openName;
  if (!choose.Available()) {
    const DWORD error = GetLastError();
    tk::MessageBox("无法打开选择文件的窗口：" + FailureText(dialogs, error), 16, "错误", owner);
    return false;
  }
  if (!choose(&ofn)) return false;
  *path = chosen.data();
  return true;
}

}  // namespace tk
