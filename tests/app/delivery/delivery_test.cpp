// Reply delivery inside one process: the chat window lives on a thread of its own, as a
// foreign window lives on another process's thread, and records what reaches it.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "toolkit/files.h"

namespace {

constexpr UINT kMarker = WM_APP + 7;     // posted by the test: everything before it has arrived
constexpr UINT kKeyEvent = WM_APP + 8;   // posted by the key-event sink: wParam key, lParam flags

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

std::ostream& operator<<(std::ostream& out, const Message& m) {
  return out << "{" << m.message << ", " << m.wParam << ", " << m.lParam << "}";
}

bool IsRecorded(UINT message) {
  switch (message) {
    case WM_CHAR: case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_SYSCHAR: case kKeyEvent:
      return true;
    default:
      return false;
  }
}

// Waits for the condition while dispatching this thread's messages: the other thread's window
// changes (activation, destruction) send messages to this thread's windows and wait for them.
template <typename Condition>
bool PumpUntil(Condition done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  return true;
}

POINT Centre() { return POINT{tk::ScreenWidth() / 2, tk::ScreenHeight() / 2}; }

// A top-level window of the given class on its own thread, over the screen centre or clear
// of it, optionally with an Edit child under the centre. Its loop dispatches without
// translating, so the log holds exactly what was posted or sent to it.
class ChatWindow {
public:
  enum Place { kOverCentre, kAway, kChildUnderCentre };

  explicit ChatWindow(const std::string& className, Place place = kOverCentre)
      : className_(className), place_(place), thread_([this] { Run(); }) {
    EXPECT_TRUE(PumpUntil([this] { return started_.load(); }));
  }
  ~ChatWindow() {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return finished_.load(); }));
    thread_.join();
    UnregisterClassA(className_.c_str(), GetModuleHandleA(nullptr));
  }
  ChatWindow(const ChatWindow&) = delete;
  ChatWindow& operator=(const ChatWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Child() const { return child_; }
  DWORD ThreadId() const { return threadId_; }

  // What arrived, once every message posted to the window before this call was handled.
  std::vector<Message> Log() {
    marked_ = false;
    PostMessageA(hwnd_, kMarker, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return marked_.load(); }));
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ChatWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && IsRecorded(message)) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->log_.push_back({message, wParam, lParam});
      return 0;
    }
    if (self && message == kMarker) {
      self->marked_ = true;
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  void Run() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = className_.c_str();
    RegisterClassA(&wc);
    POINT c = Centre();
    int x = place_ == kAway ? 0 : c.x - 150, y = place_ == kAway ? 0 : c.y - 100;
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST, className_.c_str(), "chat", WS_POPUP, x, y, 300, 200,
                            nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (place_ == kChildUnderCentre) {
      child_ = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 150 - 60, 100 - 12, 120, 24,
                               hwnd_, nullptr, instance, nullptr);
    }
    // Shown without activation: under Wine, destroying a window that was once active waits
    // for a window manager that is not there.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    threadId_ = GetCurrentThreadId();
    started_ = true;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    finished_ = true;
  }

  std::string className_;
  Place place_;
  HWND hwnd_ = nullptr;
  HWND child_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> started_{false}, finished_{false}, marked_{false};
  std::mutex mutex_;
  std::vector<Message> log_;
  std::thread thread_;  // last: starts once the members above exist
};

const char kChatClass[] = "TXGuiFoundation";

std::vector<Message> Chars(const std::string& bytes) {
  std::vector<Message> out;
  for (unsigned char b : bytes) out.push_back({WM_CHAR, b, 0});
  return out;
}

// A plain window of the test thread standing for the main window, clear of the centre.
class MainWindow {
public:
  explicit MainWindow(bool visible) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DeliveryTestMain";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, wc.lpszClassName, "main", WS_POPUP,
                            tk::ScreenWidth() - 120, tk::ScreenHeight() - 80, 100, 60, nullptr, nullptr,
                            wc.hInstance, nullptr);
    if (visible) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }
  ~MainWindow() { DestroyWindow(hwnd_); }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  HWND Handle() const { return hwnd_; }
  bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }

private:
  HWND hwnd_;
};

// --- posting keys and text -------------------------------------------------------------

TEST(PostKey, MessageForEachKindPlainAndSystem) {
  struct Case {
    int kind, plain, system;
    UINT message;  // 0: nothing is posted
  } cases[] = {
      {1, 1, 0, WM_CHAR},       {1, 1, 1, WM_CHAR},       {1, 0, 1, WM_CHAR},
      {2, 1, 0, WM_KEYDOWN},    {2, 1, 1, WM_SYSKEYDOWN}, {2, 0, 1, WM_CHAR},
      {3, 1, 0, WM_KEYDOWN},    {3, 1, 1, WM_SYSKEYDOWN}, {3, 0, 0, WM_CHAR},
      {4, 1, 0, WM_KEYUP},      {4, 1, 1, WM_SYSKEYUP},   {4, 0, 1, WM_CHAR},
      {5, 1, 0, WM_KEYDOWN},    {5, 1, 1, WM_SYSKEYDOWN}, {5, 0, 0, WM_CHAR},
      {6, 1, 0, 0},             {6, 1, 1, 0},             {6, 0, 0, WM_CHAR},
      {0, 1, 0, 0},             {0, 0, 1, WM_CHAR},       {2, 7, -1, WM_SYSKEYDOWN},
  };
  ChatWindow chat(kChatClass, ChatWindow::kAway);
  std::vector<Message> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(app::KeyMessageFor(c.kind, c.plain, c.system), c.message)
        << "kind " << c.kind << " plain " << c.plain << " system " << c.system;
    app::PostKey(chat.Handle(), 65 + c.kind, c.kind, c.plain, c.system);
    if (c.message) expected.push_back({c.message, static_cast<WPARAM>(65 + c.kind), 0});
  }
  EXPECT_EQ(chat.Log(), expected);
}

TEST(TypeText, OneCharMessagePerByteLeadByteFirst) {
  ChatWindow chat(kChatClass, ChatWindow::kAway);
  const std::string text = "你好, QQ!\r\n回车";  // GBK bytes, ASCII between them
  ASSERT_EQ(text.size(), 15u);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xC4u);
  app::TypeText(chat.Handle(), text);
  app::TypeText(chat.Handle(), "");
  EXPECT_EQ(chat.Log(), Chars(text));
}

struct KeyEvent {
  BYTE key, scan;
  DWORD flags;
  ULONG_PTR extra;
  bool operator==(const KeyEvent& o) const {
    return key == o.key && scan == o.scan && flags == o.flags && extra == o.extra;
  }
};
std::ostream& operator<<(std::ostream& out, const KeyEvent& e) {
  return out << "{" << int(e.key) << ", " << int(e.scan) << ", " << e.flags << ", " << e.extra << "}";
}
std::vector<KeyEvent> keyEvents;
void RecordKeyEvent(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra) { keyEvents.push_back({key, scan, flags, extra}); }

// Replaces the key-event sink for the scope; restores it afterwards.
class KeySink {
public:
  explicit KeySink(app::KeyEventSink sink) : previous_(app::SetKeyEventSink(sink)) { keyEvents.clear(); }
  ~KeySink() { app::SetKeyEventSink(previous_); }
  KeySink(const KeySink&) = delete;
  KeySink& operator=(const KeySink&) = delete;

private:
  app::KeyEventSink previous_;
};

TEST(PressKeys, ModifiersAndKeyGoDownThenUpInTheSameOrder) {
  constexpr DWORD up = KEYEVENTF_KEYUP;
  struct Case {
    int key, m1, m2, m3;
    std::vector<KeyEvent> events;
  } cases[] = {
      {13, 17, 0, 0, {{17, 0, 0, 0}, {13, 0, 0, 0}, {17, 0, up, 0}, {13, 0, up, 0}}},
      {65, 17, 16, 0,
       {{16, 0, 0, 0}, {17, 0, 0, 0}, {65, 0, 0, 0}, {16, 0, up, 0}, {17, 0, up, 0}, {65, 0, up, 0}}},
      {65, 17, 16, 18,
       {{18, 0, 0, 0}, {16, 0, 0, 0}, {17, 0, 0, 0}, {65, 0, 0, 0},
        {18, 0, up, 0}, {16, 0, up, 0}, {17, 0, up, 0}, {65, 0, up, 0}}},
      {65, 17, 0, 18, {{18, 0, 0, 0}, {17, 0, 0, 0}, {65, 0, 0, 0}, {18, 0, up, 0}, {17, 0, up, 0}, {65, 0, up, 0}}},
  };
  for (const Case& c : cases) {
    KeySink sink(RecordKeyEvent);
    app::PressKeys(c.key, c.m1, c.m2, c.m3);
    EXPECT_EQ(keyEvents, c.events) << "key " << c.key << " modifiers " << c.m1 << " " << c.m2 << " " << c.m3;
  }
}

TEST(ActivateWindow, MakesTheWindowActiveInItsOwnThread) {
  ChatWindow chat(kChatClass, ChatWindow::kAway);
  app::ActivateWindow(chat.Handle());
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(chat.ThreadId(), &info));
  EXPECT_EQ(info.hwndActive, chat.Handle());
}

// --- the probe -----------------------------------------------------------------------------

TEST(ProbechatWindow, OnlyATopLevelWindowOfTheChatClassUnderTheCentreCounts) {
  struct Case {
    const char* className;
    ChatWindow::Place place;
    bool found;
  } cases[] = {
      {"TXGuiFoundation", ChatWindow::kOverCentre, true},
      {"  TXGuiFoundation ", ChatWindow::kOverCentre, true},  // spaces around are trimmed
      {"TXGuiFoundation", ChatWindow::kChildUnderCentre, false},
      {"TXGuiFoundation", ChatWindow::kAway, false},
      {"TXGUIFOUNDATION", ChatWindow::kOverCentre, false},    // the comparison heeds case
      {"TXGuiFoundation2", ChatWindow::kOverCentre, false},
      {"\tTXGuiFoundation", ChatWindow::kOverCentre, false},  // only spaces are trimmed
      {"OtherWindow", ChatWindow::kOverCentre, false},
  };
  for (const Case& c : cases) {
    ChatWindow chat(c.className, c.place);
    app::chatWindow = reinterpret_cast<HWND>(1);
    app::ProbechatWindow();
    EXPECT_EQ(app::chatWindow, c.found ? chat.Handle() : nullptr) << "class \"" << c.className << "\" place " << c.place;
  }
}

TEST(ProbeTimerTick, MainWindowFollowsTheChatWindowOnlyWithAutoShowHide) {
  struct Case {
    int autoShowHide;
    bool chatOverCentre, mainVisibleBefore;
    bool mainVisibleAfter;
  } cases[] = {
      {1, true, false, true},  {1, true, true, true},
      {1, false, true, false}, {1, false, false, false},
      {0, false, false, true}, {0, true, false, true}, {0, false, true, true},
  };
  for (const Case& c : cases) {
    ChatWindow chat(kChatClass, c.chatOverCentre ? ChatWindow::kOverCentre : ChatWindow::kAway);
    MainWindow main(c.mainVisibleBefore);
    app::autoShowHide = c.autoShowHide;
    app::chatWindow = reinterpret_cast<HWND>(1);
    app::ProbeTimerTick(main.Handle());
    EXPECT_EQ(main.Visible(), c.mainVisibleAfter) << "autoShowHide " << c.autoShowHide << " chat over centre "
                                                  << c.chatOverCentre << " visible before " << c.mainVisibleBefore;
    EXPECT_EQ(app::chatWindow, c.chatOverCentre ? chat.Handle() : nullptr);
  }
  app::autoShowHide = 0;
}

// --- sending a reply -------------------------------------------------------------------------

HWND keyTarget = nullptr;
// Puts each synthetic key event into the chat window's log, after what was posted before it.
void PostKeyEvent(BYTE key, BYTE, DWORD flags, ULONG_PTR) { PostMessageA(keyTarget, kKeyEvent, key, flags); }

std::string replyText;
std::string SelectedReply() { return replyText; }

void WriteModes(const char* set, const char* hotkey) {
  tk::DeleteFileAt(app::ConfigFile());
  if (set) tk::IniWrite(app::ConfigFile(), app::kConfigSection, "Set", set);
  if (hotkey) tk::IniWrite(app::ConfigFile(), app::kConfigSection, "Hotkey", hotkey);
}

TEST(SendSelectedReply, TypesTheReplyAndPressesTheSendKeyOfTheMode) {
  const std::string reply = "谢谢 ok";
  const Message enterDown = {WM_KEYDOWN, 13, 0};
  const Message ctrlDown = {kKeyEvent, 17, 0}, enterPress = {kKeyEvent, 13, 0};
  const Message ctrlUp = {kKeyEvent, 17, KEYEVENTF_KEYUP}, enterUp = {kKeyEvent, 13, KEYEVENTF_KEYUP};
  auto then = [](std::vector<Message> a, const std::vector<Message>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* set;
    const char* hotkey;
    std::string reply;
    std::vector<Message> received;
  } cases[] = {
      {"1", nullptr, reply, Chars(reply)},
      {"1", "2", reply, Chars(reply)},  // manual mode never presses a key
      {"2", "1", reply, then(Chars(reply), {enterDown})},
      {"2", "2", reply, then(Chars(reply), {ctrlDown, enterPress, ctrlUp, enterUp})},
      {"2", "0", reply, Chars(reply)},
      {"2", nullptr, reply, Chars(reply)},
      {"2", "1", "", {enterDown}},  // no reply selected: the send key still follows
      {"2", "2", "", {ctrlDown, enterPress, ctrlUp, enterUp}},
      {nullptr, "1", reply, {}},    // no mode chosen yet: nothing is sent
      {"3", "1", reply, {}},
  };
  MainWindow main(true);
  for (const Case& c : cases) {
    ChatWindow chat(kChatClass);
    keyTarget = chat.Handle();
    KeySink sink(PostKeyEvent);
    WriteModes(c.set, c.hotkey);
    replyText = c.reply;
    app::SendSelectedReply(main.Handle(), SelectedReply);
    EXPECT_EQ(app::chatWindow, chat.Handle());
    EXPECT_EQ(chat.Log(), c.received) << "Set " << (c.set ? c.set : "absent") << " Hotkey "
                                      << (c.hotkey ? c.hotkey : "absent") << " reply \"" << c.reply << "\"";
  }
  tk::DeleteFileAt(app::ConfigFile());
}

// Finds the visible message box of the thread, reads it and presses OK.
struct SeenBox {
  std::string title, text;
  HWND owner = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

SeenBox AnswerBox(DWORD threadId, const std::atomic<bool>& stop) {
  SeenBox seen;
  while (!stop) {
    HWND box = nullptr;
    EnumThreadWindows(threadId, FindBox, reinterpret_cast<LPARAM>(&box));
    if (box) {
      char buffer[256] = {};
      GetWindowTextA(box, buffer, sizeof buffer);
      seen.title = buffer;
      GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
      seen.text = buffer;
      seen.owner = GetWindow(box, GW_OWNER);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      break;
    }
    Sleep(10);
  }
  return seen;
}

TEST(SendSelectedReply, WithoutAChatWindowTellsTheUserAndSendsNothing) {
  const ChatWindow::Place places[] = {ChatWindow::kAway, ChatWindow::kChildUnderCentre};
  MainWindow main(true);
  WriteModes("2", "2");
  const DWORD self = GetCurrentThreadId();
  for (ChatWindow::Place place : places) {
    ChatWindow chat(kChatClass, place);
    keyTarget = chat.Handle();
    KeySink sink(PostKeyEvent);
    replyText = "不该发出";
    std::atomic<bool> stop{false};
    SeenBox seen;
    std::thread watcher([&] { seen = AnswerBox(self, stop); });
    app::SendSelectedReply(main.Handle(), SelectedReply);  // returns once the box is answered
    stop = true;
    watcher.join();
    EXPECT_EQ(seen.title, "Error") << "place " << place;
    EXPECT_EQ(seen.text, "目前没有可聊天的窗口哦~");
    EXPECT_EQ(seen.owner, main.Handle());
    EXPECT_EQ(app::chatWindow, nullptr);
    EXPECT_EQ(chat.Log(), std::vector<Message>{});
  }
  tk::DeleteFileAt(app::ConfigFile());
}

}  // namespace
