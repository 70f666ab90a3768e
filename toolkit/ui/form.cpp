// The form's life: loading, the modal loop, posted tasks, closing and the message cracking.
#include "toolkit/ui/form.h"

#include <commctrl.h>

#include <cwchar>
#include <memory>

#include "toolkit/base/caught.h"
#include "toolkit/base/files.h"
#include "toolkit/ui/form_parts.h"
#include "toolkit/base/text.h"

namespace tk {

using namespace form_parts;

void Initialize() { RegisterFormClass(Form::WindowProcedure()); }

bool IsForm(HWND hwnd) {
  wchar_t name[64];
  return hwnd && GetClassNameW(hwnd, name, 64) && std::wcscmp(name, kFormClass) == 0 &&
         GetClassLongPtrW(hwnd, GCLP_HMODULE) == reinterpret_cast<ULONG_PTR>(ModuleInstance());
}

bool IsFormClass(HWND hwnd) {
  wchar_t name[64];
  return hwnd && GetClassNameW(hwnd, name, 64) && std::wcscmp(name, kFormClass) == 0;
}

bool TranslateForForms(MSG& msg) {
  if (!msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (!IsForm(root)) return false;
  if (msg.message == WM_CHAR || msg.message == WM_IME_CHAR) {
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(root, GWLP_USERDATA));
    if (form && form->TakeTypedCharacter(msg)) return true;
  }
  if (msg.message == WM_KEYDOWN) {
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(root, GWLP_USERDATA));
    if (form && form->TakeKey(msg)) return true;
  }
  if (!IsDialogMessageW(root, &msg)) return false;
  // Tab and the arrows may have moved the focus to a control scrolled out of sight.
  if (msg.message == WM_KEYDOWN)
    if (auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(root, GWLP_USERDATA))) form->KeepInView(GetFocus());
  return true;
}

Form::Form(FormLayout layout) : layout_(std::move(layout)) {}

Form::~Form() {
  if (hwnd_) Destroy();
}

bool Form::Load(HWND owner, bool modal) {
  if (hwnd_) return true;
  RegisterFormClass(WindowProc);
  owner_ = owner;
  modal_ = modal;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (layout_.minimizeBox ? WS_MINIMIZEBOX : 0);
  DWORD exStyle = WS_EX_CONTROLPARENT | (modal ? WS_EX_DLGMODALFRAME : 0);
  dpi_ = ScreenDpi();
  const SIZE wanted{Scaled(layout_.width), Scaled(layout_.height)};
  RECT work{0, 0, ScreenWidth(), ScreenHeight()};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  POINT at = FirstPlace(wanted, work);
  if (layout_.menu.size()) CreateMenuBar();
  HWND created = CreateWindowExW(exStyle, kFormClass, WideFrom936(layout_.caption).c_str(), style, at.x, at.y,
                                 wanted.cx, wanted.cy, owner, menu_, ModuleInstance(), this);
  if (!created) return false;
  if (layout_.iconId) {
    // Icons loaded at a size are the caller's to free: the form does, once its window is gone.
    bigIcon_.reset(static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(layout_.iconId), IMAGE_ICON, 32, 32, 0)));
    smallIcon_.reset(static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(layout_.iconId), IMAGE_ICON, 16, 16, 0)));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  }
  StartAddingTrayIcon();
  CreateControls();
  const SIZE outer = FitToWorkArea(wanted, work);
  if (outer.cx != wanted.cx || outer.cy != wanted.cy) {
    at = FirstPlace(outer, work);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The icon is there before the window shows and before the created handler can open a box,
  // not added from the loop: under Wine on a display without a desktop the icon makes a window
  // of its own, which would take the activation from whatever the user (or a test) opened in
  // the meantime. Its adding began on a worker as soon as the window and its icon were there.
  EndAddingTrayIcon();
  if (modal && owner) EnableWindow(owner, FALSE);
  if (layout_.createdBeforeShown) {
    if (layout_.created) layout_.created(*this);
    // Shown with its erasing left to the event loop, as its painting is: showing a window
    // otherwise erases the frame and the background of every control before it returns, and
    // the window would stand visible without answering meanwhile.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_DEFERERASE);
  } else {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    if (layout_.created) layout_.created(*this);
  }
  // The shown handler runs once the window is up and drawn: a timer's message comes after the
  // window's first paint.
  if (layout_.shown) SetTimer(hwnd_, kShownTimer, USER_TIMER_MINIMUM, nullptr);
  if (modal) {
    MSG msg;
    while (hwnd_) {
      int got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!TranslateForForms(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  return true;
}

void Form::Close() {
  if (hwnd_) Destroy();
}

void Form::Post(std::function<void()> task) {
  if (!task) return;
  ScopedLock<CriticalSection> hold(postLock_);
  if (!postTarget_) return;
  posted_.push_back(std::move(task));
  // One message wakes the window for everything queued until it runs.
  if (!wakePending_) wakePending_ = PostMessageW(postTarget_, kRunPostedMessage, 0, 0) != 0;
}

bool Form::PostAndWait(std::function<void()> task) {
  HWND target = nullptr;
  {
    ScopedLock<CriticalSection> hold(postLock_);
    target = postTarget_;
  }
  // On the form's own thread waiting would never end: the task runs at once.
  if (target && GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId()) {
    task();
    return true;
  }
  tk::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) return false;
  // Sets the event when the last copy of the closure goes: after it ran, or when it was dropped.
  struct Signal {
    explicit Signal(HANDLE event) : event(event) {}
    ~Signal() { SetEvent(event); }
    HANDLE event;
  };
  auto ran = std::make_shared<bool>(false);  // read only after the event, which orders it
  auto signal = std::make_shared<Signal>(done.get());
  Post([task = std::move(task), signal, ran] {
    task();
    *ran = true;
  });
  signal.reset();
  WaitForSingleObject(done.get(), INFINITE);
  return *ran;
}

void Form::RunPostedTasks() {
  std::deque<std::function<void()>> tasks;
  {
    ScopedLock<CriticalSection> hold(postLock_);
    tasks.swap(posted_);
    wakePending_ = false;
  }
  for (std::function<void()>& task : tasks) {
    if (!hwnd_) break;  // a task closed the window: the rest are dropped
    try {
      task();
    } catch (...) {
      RecordCaught("posted task");
    }
  }
}

void Form::Destroy() {
  // The owner comes back before the modal window goes, so activation returns to it.
  if (modal_ && owner_) {
    EnableWindow(owner_, TRUE);
    SetActiveWindow(owner_);
  }
  DestroyWindow(hwnd_);
}

int Form::Scaled(int value96) const { return MulDiv(value96, dpi_, 96); }

const ControlDef* Form::DefOf(int id) const {
  for (const ControlDef& c : layout_.controls)
    if (c.id == id) return &c;
  return nullptr;
}

HWND Form::Item(int id) const {
  if (id == 0) return hwnd_;
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

bool Form::HasHandler(int id, Event event) const {
  for (const EventDef& e : layout_.events)
    if (e.id == id && e.event == event) return true;
  return false;
}

void Form::Fire(int id, Event event) {
  for (const EventDef& e : layout_.events)
    if (e.id == id && e.event == event && e.handler) {
      Handler handler = e.handler;  // the call may reload or close the form
      handler(*this);
      return;
    }
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      form->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
      ScopedLock<CriticalSection> hold(form->postLock_);
      form->postTarget_ = hwnd;
      form->wakePending_ = false;
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form) return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    RecordCaught("form window procedure");
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Form::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data) {
  try {
    if (message == WM_LBUTTONDOWN) {
      reinterpret_cast<Form*>(data)->Fire(static_cast<int>(id), Event::MouseDown);
      return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlProc, id);
  } catch (...) {
    RecordCaught("form control procedure");
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = hwnd_;
  static const UINT shellRestarted = RegisterWindowMessageW(L"TaskbarCreated");
  if (message == shellRestarted && shellRestarted != 0) {
    AddTrayIcon();
    return 0;
  }
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (lParam == 0) {
        // Esc comes from the dialog keys as IDCANCEL without a control behind it.
        if (id == IDCANCEL && layout_.escapeCloses) {
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return 0;
        }
        if (code == 0) Fire(id, Event::Clicked);  // menu item
        return 0;
      }
      const ControlDef* c = DefOf(id);
      if (!c) return 0;
      if (c->kind == Kind::ListBox) {
        if (code == LBN_SELCHANGE) Fire(id, Event::Selected);
        else if (code == LBN_DBLCLK) Fire(id, Event::DoubleClicked);
      } else if (c->kind == Kind::Edit) {
        if (code == EN_CHANGE) Fire(id, Event::Changed);
      } else if (c->kind == Kind::LinkLabel && code == STN_CLICKED) {
        const char* address = c->address ? c->address : c->caption;
        if (!(c->flags & kNoAddress) && address && *address) ShellOpen(WideFrom936(address));
        Fire(id, Event::Clicked);
      } else if (code == BN_CLICKED || code == STN_CLICKED) {
        Fire(id, Event::Clicked);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kShownTimer) {
        KillTimer(hwnd, kShownTimer);
        if (layout_.shown) layout_.shown(*this);
        return 0;
      }
      Fire(static_cast<int>(wParam), Event::Tick);
      return 0;
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) break;
      HWND target = reinterpret_cast<HWND>(wParam);
      auto own = cursors_.find(target);
      HCURSOR cursor = nullptr;
      if (own != cursors_.end() && own->second && *own->second) cursor = own->second->get();
      else if (auto form = cursors_.find(hwnd); form != cursors_.end() && form->second && *form->second)
        cursor = form->second->get();
      if (!cursor) {
        if (const ControlDef* c = DefOf(GetDlgCtrlID(target)); c && c->kind == Kind::LinkLabel && target != hwnd)
          cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
      }
      if (!cursor) break;
      ::SetCursor(cursor);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const ControlDef* c = DefOf(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      if (c && c->kind == Kind::LinkLabel) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 238));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_STATIC) {
        DrawVerticalText(*item);
        return TRUE;
      }
      break;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (lParam) break;  // a scroll bar control's own
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL)) break;
      ScrollTo(scroll_.x, scroll_.y - GET_WHEEL_DELTA_WPARAM(wParam) * Scaled(48) / WHEEL_DELTA);
      return 0;
    case kRunPostedMessage: RunPostedTasks(); return 0;
    case kTrayMessage:
      if (wParam == kTrayIconId) HandleTrayMessage(lParam);
      return 0;
    case WM_DPICHANGED: ApplyDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE:
      if (layout_.mayClose && !layout_.mayClose(*this)) return 0;
      Destroy();
      return 0;
    case WM_DESTROY:
      RemoveTrayIcon();
      if (layout_.closing) layout_.closing(*this);
      for (auto& t : timers_)
        if (t.second) KillTimer(hwnd, static_cast<UINT_PTR>(t.first));
      break;
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      menu_ = nullptr;  // destroyed with the window
      items_.clear();
      // The controls are gone: what they showed can go too.
      pictures_.clear();
      bigIcon_.reset();
      smallIcon_.reset();
      std::deque<std::function<void()>> dropped;
      {
        ScopedLock<CriticalSection> hold(postLock_);
        postTarget_ = nullptr;
        dropped.swap(posted_);
      }
      return r;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tk
