// A small window with the kinds of controls Repliqo uses; the driver's own tests drive it.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/driver/sample_ids.h"
#include "toolkit/base/text.h"

namespace {

using namespace sample;

HWND mainWindow = nullptr;
HMENU toolsMenu = nullptr;

std::string TextOf(HWND hwnd) {
  std::string text(GetWindowTextLengthA(hwnd) + 1, '\0');
  text.resize(GetWindowTextA(hwnd, &text[0], static_cast<int>(text.size())));
  return text;
}

void SetStatus(const std::string& text) { SetDlgItemTextA(mainWindow, kStatus, text.c_str()); }

std::string SelectedRow(HWND list) {
  LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return "";
  std::string text(SendMessageA(list, LB_GETTEXTLEN, row, 0) + 1, '\0');
  text.resize(SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(&text[0])));
  return text;
}

// In-memory dialog template: prompt, edit, OK and Cancel, like a typical input box.
class DialogTemplate {
public:
  DialogTemplate(const char* title, int cx, int cy, int items) {
    DLGTEMPLATE head{};
    head.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    head.cdit = static_cast<WORD>(items);
    head.cx = static_cast<short>(cx);
    head.cy = static_cast<short>(cy);
    Append(&head, sizeof head);
    Word(0);  // no menu
    Word(0);  // standard class
    Text(title);
    Word(9);
    Text("Tahoma");
  }
  void Item(DWORD style, int x, int y, int cx, int cy, int id, WORD atom, const char* text) {
    Align();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = static_cast<short>(x);
    item.y = static_cast<short>(y);
    item.cx = static_cast<short>(cx);
    item.cy = static_cast<short>(cy);
    item.id = static_cast<WORD>(id);
    Append(&item, sizeof item);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
  void Append(const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  void Word(WORD w) { Append(&w, sizeof w); }
  void Text(const char* ansi) {
    std::wstring wide = tk::WideFrom936(ansi);
    Append(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  std::vector<char> bytes_;
};

struct InputRequest {
  std::string prompt;
  std::string text;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<InputRequest*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetDlgItemTextA(dialog, 1001, request->prompt.c_str());
      SetDlgItemTextA(dialog, 1002, request->text.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* request = reinterpret_cast<InputRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
        request->text = TextOf(GetDlgItem(dialog, 1002));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void AskInput() {
  DialogTemplate dialog("输入框", 200, 70, 4);
  dialog.Item(SS_LEFT, 7, 7, 186, 10, 1001, 0x0082, "");
  dialog.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 20, 186, 12, 1002, 0x0081, "");
  dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 48, 50, 14, IDOK, 0x0080, "确定");
  dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 143, 48, 50, 14, IDCANCEL, 0x0080, "取消");
  InputRequest request{"请输入：", TextOf(GetDlgItem(mainWindow, kEdit))};
  INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), mainWindow, InputProc,
                                           reinterpret_cast<LPARAM>(&request));
  if (result == IDOK) {
    SetDlgItemTextA(mainWindow, kEdit, request.text.c_str());
    SetStatus("input ok");
  } else {
    SetStatus("input cancel");
  }
}

void Command(HWND hwnd, int id, int code, HWND control) {
  switch (id) {
    case kList:
      if (code == LBN_SELCHANGE) SetStatus("sel:" + SelectedRow(control));
      if (code == LBN_DBLCLK) SetStatus("dbl:" + SelectedRow(control));
      break;
    case kAskButton: {
      int result = MessageBoxA(hwnd, TextOf(GetDlgItem(hwnd, kEdit)).c_str(), "询问", MB_OKCANCEL | MB_ICONQUESTION);
      SetStatus(result == IDOK ? "ok" : "cancel");
      break;
    }
    case kInputButton:
      AskInput();
      break;
    case kStatus:
      if (code == STN_CLICKED) SetStatus("clicked");
      break;
    case kMenuExit:
      DestroyWindow(hwnd);
      PostQuitMessage(7);
      break;
    case kMenuOption: {
      bool checked = GetMenuState(toolsMenu, kMenuOption, MF_BYCOMMAND) & MF_CHECKED;
      CheckMenuItem(toolsMenu, kMenuOption, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
      break;
    }
    case kMenuDeep:
      SetStatus("deep");
      break;
  }
}

HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kMenuExit, "退出");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&F.文件");
  toolsMenu = CreatePopupMenu();
  AppendMenuA(toolsMenu, MF_STRING, kMenuOption, "选项");
  AppendMenuA(toolsMenu, MF_SEPARATOR, 0, nullptr);
  HMENU more = CreatePopupMenu();
  AppendMenuA(more, MF_STRING, kMenuDeep, "深层");
  AppendMenuA(toolsMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "更多");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(toolsMenu), "&T.工具");
  return bar;
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
  HWND child = CreateWindowExA(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

void CreateControls(HWND hwnd) {
  HWND list = Child(hwnd, "ListBox", "", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 10, 10, 150, 100, kList);
  for (const char* row : {"甲", "乙", "丙丁"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  Child(hwnd, "Edit", "初始", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 170, 10, 200, 24, kEdit);
  Child(hwnd, "Button", "提示", BS_PUSHBUTTON | WS_TABSTOP, 170, 40, 80, 24, kAskButton);
  Child(hwnd, "Button", "输入", BS_PUSHBUTTON | WS_TABSTOP, 260, 40, 80, 24, kInputButton);
  Child(hwnd, "Button", "选项", BS_AUTOCHECKBOX | WS_TABSTOP, 170, 70, 100, 24, kOptionCheck);
  Child(hwnd, "Button", "手动", BS_AUTORADIOBUTTON | WS_GROUP, 170, 100, 70, 24, kManualRadio);
  Child(hwnd, "Button", "自动", BS_AUTORADIOBUTTON, 250, 100, 70, 24, kAutoRadio);
  Child(hwnd, "Button", "禁用", BS_PUSHBUTTON | WS_DISABLED, 170, 130, 80, 24, kDisabledButton);
  Child(hwnd, "Static", "就绪", SS_NOTIFY, 10, 170, 360, 20, kStatus);
  HWND progress = Child(hwnd, PROGRESS_CLASSA, "", 0, 260, 130, 110, 16, kProgress);
  SendMessageA(progress, PBM_SETRANGE32, 0, 200);
  SendMessageA(progress, PBM_SETPOS, 40, 0);
  CheckDlgButton(hwnd, kManualRadio, BST_CHECKED);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      mainWindow = hwnd;
      CreateControls(hwnd);
      return 0;
    case WM_COMMAND:
      Command(hwnd, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CLOSE:
      if (MessageBoxA(hwnd, "确定退出？", "询问", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        DestroyWindow(hwnd);
        PostQuitMessage(0);
      }
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DriverSample";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "DriverSample", "驱动样例 - 主窗口", WS_OVERLAPPEDWINDOW, 100, 100, 400, 260, nullptr,
                              BuildMenu(), instance, nullptr);
  ShowWindow(hwnd, show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
