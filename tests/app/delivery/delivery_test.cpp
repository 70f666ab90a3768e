// Reply delivery inside one process: the chat window lives on a thread of its own, as a
// foreign window lives on another process's thread, and records what reaches it.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/delivery/delivery.h"
#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "tests/app/delivery/scripted_post_sink.h"
#include "tests/support/mixed_text.h"
#include "toolkit/base/files.h"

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

  // slowMs: spent on every WM_CHAR; hangMs: spent once, on the 100th.
  explicit ChatWindow(const std::string& className, Place place = kOverCentre, bool unicode = false,
                      double slowMs = 0, DWORD hangMs = 0)
      : className_(className), place_(place), unicode_(unicode), slowMs_(slowMs), hangMs_(hangMs),
        thread_([this] { Run(); }) {
    EXPECT_TRUE(PumpUntil([this] { return started_.load(); }));
  }
  ~ChatWindow() {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return finished_.load(); }));
    thread_.join();
    UnregisterClassA(className_.c_str(), GetModuleHandleA(nullptr));
  }
  // The window as a send takes it.
  app::ChatTarget Target() const {
    app::ChatTarget target;
    target.window = hwnd_;
    target.threadId = GetWindowThreadProcessId(hwnd_, &target.processId);
    target.className = className_;
    return target;
  }
  ChatWindow(const ChatWindow&) = delete;
  ChatWindow& operator=(const ChatWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Child() const { return child_; }
  size_t Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
  }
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
      size_t count = 0;
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->log_.push_back({message, wParam, lParam});
        count = self->log_.size();
      }
      if (message == WM_CHAR) self->TakeTime(count);
      return 0;
    }
    if (self && message == kMarker) {
      self->marked_ = true;
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam)
                                 : DefWindowProcA(hwnd, message, wParam, lParam);
  }

  void TakeTime(size_t count) const {
    if (slowMs_ > 0) {
      LARGE_INTEGER f, t, now;
      QueryPerformanceFrequency(&f);
      QueryPerformanceCounter(&t);
      const LONGLONG until = t.QuadPart + static_cast<LONGLONG>(slowMs_ * static_cast<double>(f.QuadPart) / 1000.0);
      do QueryPerformanceCounter(&now);
      while (now.QuadPart < until);
    }
    if (hangMs_ && count == 100) Sleep(hangMs_);
  }

  void Run() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    POINT c = Centre();
    int x = place_ == kAway ? 0 : c.x - 150, y = place_ == kAway ? 0 : c.y - 100;
    if (unicode_) {
      const std::wstring name(className_.begin(), className_.end());
      WNDCLASSW wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = instance;
      wc.lpszClassName = name.c_str();
      RegisterClassW(&wc);
      hwnd_ = CreateWindowExW(WS_EX_TOPMOST, name.c_str(), L"chat", WS_POPUP, x, y, 300, 200, nullptr, nullptr,
                              instance, nullptr);
    } else {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = instance;
      wc.lpszClassName = className_.c_str();
      RegisterClassA(&wc);
      hwnd_ = CreateWindowExA(WS_EX_TOPMOST, className_.c_str(), "chat", WS_POPUP, x, y, 300, 200, nullptr,
                              nullptr, instance, nullptr);
    }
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
    if (unicode_) {
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    } else {
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    }
    finished_ = true;
  }

  std::string className_;
  Place place_;
  bool unicode_;
  double slowMs_;
  DWORD hangMs_;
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
  explicit MainWindow(bool visible, bool overCentre = false) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DeliveryTestMain";
    RegisterClassA(&wc);
    POINT c = Centre();
    hwnd_ = CreateWindowExA(overCentre ? WS_EX_TOPMOST : 0, wc.lpszClassName, "main", WS_POPUP,
                            overCentre ? c.x - 50 : tk::ScreenWidth() - 120,
                            overCentre ? c.y - 30 : tk::ScreenHeight() - 80,
                            100, 60, nullptr, nullptr, wc.hInstance, nullptr);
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
    EXPECT_TRUE(app::PostKey(chat.Target(), 65 + c.kind, c.kind, c.plain, c.system));
    if (c.message) expected.push_back({c.message, static_cast<WPARAM>(65 + c.kind), 0});
  }
  EXPECT_EQ(chat.Log(), expected);
}

TEST(CharacterUnits, BytesForAnAnsiWindowUtf16UnitsForAUnicodeWindow) {
  struct Case {
    std::string text;
    std::vector<WPARAM> ansi, unicode;
  } cases[] = {
      {"", {}, {}},
      {"QQ!", {'Q', 'Q', '!'}, {'Q', 'Q', '!'}},
      {"你好", {0xC4, 0xE3, 0xBA, 0xC3}, {0x4F60, 0x597D}},
      {"，€", {0xA3, 0xAC, 0x80}, {0xFF0C, 0x20AC}},  // full-width comma; 0x80 is the euro sign in 936
      {"a\r\n啊", {'a', '\r', '\n', 0xB0, 0xA1}, {'a', '\r', '\n', 0x554A}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::CharacterUnits(c.text, false, 936), c.ansi) << c.text;
    EXPECT_EQ(app::CharacterUnits(c.text, true), c.unicode) << c.text;
  }
}

// An ANSI window reads its system's code page: the reply's characters in that code page's
// bytes (the tables' own, written out here), a character it lacks as its default "?". On a
// code page 936 system the bytes go as they are, a byte no character owns included.
TEST(CharacterUnits, AnAnsiWindowGetsItsSystemsCodePage) {
  struct Case {
    UINT codePage;
    std::string text;
    std::string bytes;
  } cases[] = {
      {936, "你好\x81" "a\xFF", "你好\x81" "a\xFF"},
      {932, "ありがとう", "\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4"},
      {932, "你好", "?\x8D\x44"},  // 你 is no Japanese character, 好 is
      {1252, "Café 你", "Caf\xE9 ?"},
      {1251, "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {950, "你好", "\xA7\x41\xA6\x6E"},
      {65001, "你好€", "\xE4\xBD\xA0\xE5\xA5\xBD\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code page " + std::to_string(c.codePage) + ": " + c.text);
    EXPECT_EQ(app::AnsiWindowBytes(c.text, c.codePage), c.bytes);
    std::vector<WPARAM> units;
    for (unsigned char byte : c.bytes) units.push_back(byte);
    EXPECT_EQ(app::CharacterUnits(c.text, false, c.codePage), units);
    EXPECT_EQ(app::CharacterUnits(c.text, true, c.codePage), app::CharacterUnits(c.text, true, 936))
        << "a Unicode window gets UTF-16 on every system";
  }
  EXPECT_EQ(app::AnsiWindowBytes("你好\x81", CP_ACP), app::AnsiWindowBytes("你好\x81", GetACP()));
}

using test_text::MixedText;

TEST(TypeText, EveryUnitOnceInOrderLongTextsIncluded) {
  for (bool unicode : {false, true}) {
    for (size_t bytes : {size_t{15}, size_t{12000}}) {
      SCOPED_TRACE(std::string(unicode ? "Unicode" : "ANSI") + " window, " + std::to_string(bytes) + " bytes");
      ChatWindow chat(kChatClass, ChatWindow::kAway, unicode);
      const std::string text = bytes == 15 ? std::string("你好, QQ!\r\n回车") : MixedText(bytes);
      ASSERT_EQ(text.size(), bytes);
      EXPECT_TRUE(app::TypeText(chat.Target(), text));
      EXPECT_TRUE(app::TypeText(chat.Target(), ""));
      std::vector<Message> expected;
      for (WPARAM unit : app::CharacterUnits(text, unicode)) expected.push_back({WM_CHAR, unit, 0});
      EXPECT_EQ(chat.Log(), expected);
    }
  }
}

// A window that takes its characters slowly is never given more than a batch of about 0.7
// second of its work (the queue limit is 10,000 posted messages), and still gets every unit.
TEST(TypeText, ASlowWindowIsGivenOnlyWhatItCanTake) {
  ChatWindow chat(kChatClass, ChatWindow::kAway, false, 0.2);
  const std::string text = MixedText(12000);
  app::Typist typist(chat.Target(), text);
  size_t most = 0;
  for (;;) {
    const app::SendOutcome outcome = typist.Advance(12);
    ASSERT_TRUE(outcome) << app::SendStopText(outcome);
    most = std::max(most, typist.Posted() - chat.Received());
    if (typist.AllTaken()) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_LE(most, 8000u);
  EXPECT_GT(most, 0u);
  EXPECT_EQ(chat.Log(), Chars(text));
}

// The waits after the text (two pauses of 100 ms before the send key) pass while the window
// still works: once the last unit is posted, more than those 200 ms of the window's work is
// queued, as behind a text posted at once. The length leaves a few dozen units over after the
// window's batches of about 700 (1 ms each), which a last batch of its own would leave queued.
TEST(TypeText, TheLastBatchKeepsTheWindowBusyThroughTheWaitsThatFollow) {
  constexpr double kMsPerUnit = 1.0;
  ChatWindow chat(kChatClass, ChatWindow::kAway, false, kMsPerUnit);
  const std::string text = MixedText(1000 + 2 * 700 + 50);
  app::Typist typist(chat.Target(), text);
  size_t queuedAtEnd = 0;
  for (;;) {
    const app::SendOutcome outcome = typist.Advance(12);
    ASSERT_TRUE(outcome) << app::SendStopText(outcome);
    if (typist.AllPosted() && queuedAtEnd == 0) queuedAtEnd = typist.Posted() - chat.Received();
    if (typist.AllTaken()) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_GT(static_cast<double>(queuedAtEnd) * kMsPerUnit, 300.0) << queuedAtEnd << " units queued at the end";
  EXPECT_EQ(chat.Log(), Chars(text));
}

// A window whose thread stops for two seconds is waited for, not given up.
TEST(TypeText, AWindowThatHangsAWhileIsWaitedFor) {
  ChatWindow chat(kChatClass, ChatWindow::kAway, false, 0, 2000);
  const std::string text = MixedText(3000);
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(app::TypeText(chat.Target(), text));
  EXPECT_GE(GetTickCount64() - start, 1900u) << "the hang was not waited for";
  EXPECT_EQ(chat.Log(), Chars(text));
}

TEST(TypeText, StopsWhenTheWindowIsGone) {
  app::ChatTarget gone;
  {
    ChatWindow chat(kChatClass, ChatWindow::kAway);
    gone = chat.Target();
  }
  for (const std::string& text : {std::string("短"), MixedText(3000)}) {
    app::SendOutcome outcome = app::TypeText(gone, text);
    EXPECT_EQ(outcome.stop, app::SendStop::kWindowGone);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }
}

// Windows refuses a post while the window's queue is full; the text goes on with the same
// unit once there is room, so nothing is dropped or doubled. (Simulated: Wine has no limit.)
TEST(TypeText, AFullQueueIsWaitedForNothingDroppedNothingDoubled) {
  ChatWindow chat(kChatClass, ChatWindow::kAway);
  const std::string text = MixedText(3000);
  {
    scripted_sink::Scope full({ERROR_NOT_ENOUGH_QUOTA, 97});
    EXPECT_TRUE(app::TypeText(chat.Target(), text));
    EXPECT_GT(scripted_sink::refused, 20);
  }
  EXPECT_EQ(chat.Log(), Chars(text));
}

TEST(TypeText, AQueueThatStaysFullEndsTheSend) {
  ChatWindow chat(kChatClass, ChatWindow::kAway);
  scripted_sink::Scope full({ERROR_NOT_ENOUGH_QUOTA, 0});
  const ULONGLONG start = GetTickCount64();
  app::SendOutcome outcome = app::TypeText(chat.Target(), "您好");
  EXPECT_EQ(outcome.stop, app::SendStop::kNotResponding);
  EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_GE(GetTickCount64() - start, 4500u) << "gave up before the window had time to take input";
  EXPECT_EQ(chat.Log(), std::vector<Message>{});
}

TEST(SendStopText, EveryFailureSaysWhy) {
  struct Case {
    DWORD error;
    app::SendStop stop;
    const char* says;
  } cases[] = {
      {ERROR_ACCESS_DENIED, app::SendStop::kAccessDenied, "更高的权限"},
      {ERROR_INVALID_WINDOW_HANDLE, app::SendStop::kWindowGone, "关闭"},
      {ERROR_NOT_ENOUGH_QUOTA, app::SendStop::kNotResponding, "没有响应"},
      {ERROR_INVALID_PARAMETER, app::SendStop::kPostFailed, "87"},
  };
  for (const Case& c : cases) {
    app::SendOutcome outcome = app::PostFailure(c.error);
    EXPECT_EQ(outcome.stop, c.stop) << c.error;
    EXPECT_NE(app::SendStopText(outcome).find(c.says), std::string::npos) << app::SendStopText(outcome);
  }
  EXPECT_NE(app::SendStopText({app::SendStop::kNotInFront, 0}).find("Ctrl+Enter"), std::string::npos);
  EXPECT_EQ(app::SendStopText({}), "");
}

}  // namespace
namespace app {
std::ostream& operator<<(std::ostream& out, const KeyStroke& e) {
  return out << "{" << int(e.virtualKey) << ", " << e.flags << "}";
}
}  // namespace app
namespace {
std::vector<std::vector<app::KeyStroke>> keyEvents;  // one entry per batch
void RecordKeyEvent(const std::vector<app::KeyStroke>& strokes) { keyEvents.push_back(strokes); }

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

TEST(PressKeys, ModifiersAndKeyGoDownThenUpInTheSameOrderAsOneBatch) {
  constexpr DWORD up = KEYEVENTF_KEYUP;
  struct Case {
    int key, m1, m2, m3;
    std::vector<app::KeyStroke> events;
  } cases[] = {
      {13, 17, 0, 0, {{17, 0}, {13, 0}, {17, up}, {13, up}}},
      {65, 17, 16, 0, {{16, 0}, {17, 0}, {65, 0}, {16, up}, {17, up}, {65, up}}},
      {65, 17, 16, 18, {{18, 0}, {16, 0}, {17, 0}, {65, 0}, {18, up}, {16, up}, {17, up}, {65, up}}},
      {65, 17, 0, 18, {{18, 0}, {17, 0}, {65, 0}, {18, up}, {17, up}, {65, up}}},
  };
  for (const Case& c : cases) {
    KeySink sink(RecordKeyEvent);
    app::PressKeys(c.key, c.m1, c.m2, c.m3);
    EXPECT_EQ(keyEvents, std::vector<std::vector<app::KeyStroke>>{c.events})
        << "key " << c.key << " modifiers " << c.m1 << " " << c.m2 << " " << c.m3;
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

TEST(ParseChatClasses, EntriesClassesAndImageNames) {
  using C = app::ChatClass;
  const std::vector<C> defaults = {{"TXGuiFoundation", ""}, {"Chrome_WidgetWin_1", "QQ.exe"}};
  struct Case {
    std::string value;
    std::vector<C> classes;
  } cases[] = {
      {"", defaults},
      {"   ", defaults},
      {";;", defaults},
      {"@QQ.exe", defaults},  // an entry without a class is no entry
      {app::kDefaultChatClasses, defaults},
      {"TXGuiFoundation", {{"TXGuiFoundation", ""}}},
      {" A ; B @ b.exe ;C@", {{"A", ""}, {"B", "b.exe"}, {"C", ""}}},
      {"\tTab\t@\tt.exe\t", {{"Tab", "t.exe"}}},
      {"A@x.exe@y", {{"A", "x.exe@y"}}},     // only the first @ divides
      {"Mixed Case@聊天.exe", {{"Mixed Case", "聊天.exe"}}},  // blanks inside a class stay
      {"A;;B;", {{"A", ""}, {"B", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::ParseChatClasses(c.value), c.classes) << "\"" << c.value << "\"";
}

// Full-width separators, paths of the image and what cannot be read.
TEST(ParseChatClasses, FullWidthSeparatorsFullPathsAndUnreadableEntries) {
  using C = app::ChatClass;
  struct Case {
    std::string value;
    std::vector<C> classes;
    std::vector<std::string> unreadable;
  } cases[] = {
      {"A；B", {{"A", ""}, {"B", ""}}, {}},
      {"A，B, C", {{"A", ""}, {"B", ""}, {"C", ""}}, {}},
      {"Chrome_WidgetWin_1＠QQ.exe", {{"Chrome_WidgetWin_1", "QQ.exe"}}, {}},
      {"　A　＠　q.exe　", {{"A", "q.exe"}}, {}},  // full-width blanks
      {"W@C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe", {{"W", "QQ.exe"}}, {}},
      {"W@\"D:\\腾讯\\QQ.exe\"", {{"W", "QQ.exe"}}, {}},
      {"W@D:/QQ/QQ.exe", {{"W", "QQ.exe"}}, {}},
      // A trail byte equal to '@' or '\\' divides nothing: 丂 is 0x81 0x40, 乗 is 0x81 0x5C.
      {"丂类@乗.exe", {{"丂类", "乗.exe"}}, {}},
      {"A; @QQ.exe ;B@C:\\QQ\\; D@q|.exe", {{"A", ""}}, {"@QQ.exe", "B@C:\\QQ\\", "D@q|.exe"}},
      {"＠QQ.exe", {{"TXGuiFoundation", ""}, {"Chrome_WidgetWin_1", "QQ.exe"}}, {"＠QQ.exe"}},
      {std::string(256, 'x') + ";Y", {{"Y", ""}}, {std::string(256, 'x')}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unreadable;
    EXPECT_EQ(app::ParseChatClasses(c.value, &unreadable), c.classes) << "\"" << c.value << "\"";
    EXPECT_EQ(unreadable, c.unreadable) << "\"" << c.value << "\"";
  }
}

TEST(IsChatClass, ClassExactlyImageAsAFileName) {
  const std::vector<app::ChatClass> classes = app::ParseChatClasses(std::string(app::kDefaultChatClasses) + ";C@聊天.exe");
  struct Case {
    const char* className;
    const char* image;
    bool counts;
  } cases[] = {
      {"TXGuiFoundation", "QQ.exe", true},
      {"TXGuiFoundation", "anything.exe", true},
      {"TXGuiFoundation", "", true},
      {"txguifoundation", "QQ.exe", false},
      {"Chrome_WidgetWin_1", "QQ.exe", true},
      {"Chrome_WidgetWin_1", "qq.EXE", true},
      {"Chrome_WidgetWin_1", "chrome.exe", false},
      {"Chrome_WidgetWin_1", "QQ.exe.exe", false},
      {"Chrome_WidgetWin_1", "", false},
      {"Chrome_WidgetWin_0", "QQ.exe", false},
      {"C", "聊天.exe", true},
      {"C", "聊天.EXE", true},
      {"C", "聊夭.exe", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::IsChatClass(classes, c.className, c.image), c.counts) << c.className << " in " << c.image;
}

void WriteChatClasses(const char* value) {
  tk::DeleteFileAt(app::ConfigFile());
  if (value) tk::IniWrite(app::ConfigFile(), app::kConfigSection, app::config_keys::kChatClasses, value);
}

TEST(ProbechatWindow, ATopLevelWindowOfAListedClassUnderTheCentreCounts) {
  struct Case {
    const char* classes;  // the config.ini value; null: no key
    const char* className;
    ChatWindow::Place place;
    bool found;
  } cases[] = {
      {nullptr, "TXGuiFoundation", ChatWindow::kOverCentre, true},
      {nullptr, "  TXGuiFoundation ", ChatWindow::kOverCentre, true},  // spaces around are trimmed
      // A child under the centre: its top-level window is the chat window.
      {nullptr, "TXGuiFoundation", ChatWindow::kChildUnderCentre, true},
      {nullptr, "TXGuiFoundation", ChatWindow::kAway, false},
      {nullptr, "TXGUIFOUNDATION", ChatWindow::kOverCentre, false},    // the comparison heeds case
      {nullptr, "TXGuiFoundation2", ChatWindow::kOverCentre, false},
      {nullptr, "\tTXGuiFoundation", ChatWindow::kOverCentre, false},  // only spaces are trimmed
      {nullptr, "OtherWindow", ChatWindow::kOverCentre, false},
      {nullptr, "Chrome_WidgetWin_1", ChatWindow::kOverCentre, false},  // only in QQ.exe
      {"Chrome_WidgetWin_1@delivery_test.exe", "Chrome_WidgetWin_1", ChatWindow::kChildUnderCentre, true},
      {"Chrome_WidgetWin_1@DELIVERY_TEST.EXE", "Chrome_WidgetWin_1", ChatWindow::kOverCentre, true},
      {"Chrome_WidgetWin_1@delivery_test.exe", "TXGuiFoundation", ChatWindow::kOverCentre, false},
      {"OtherWindow; Chrome_WidgetWin_1", "OtherWindow", ChatWindow::kOverCentre, true},
  };
  for (const Case& c : cases) {
    WriteChatClasses(c.classes);
    ChatWindow chat(c.className, c.place);
    app::chatWindow = reinterpret_cast<HWND>(1);
    app::ProbechatWindow();
    EXPECT_EQ(app::chatWindow, c.found ? chat.Handle() : nullptr)
        << "classes " << (c.classes ? c.classes : "absent") << ", class \"" << c.className << "\" place " << c.place;
  }
  tk::DeleteFileAt(app::ConfigFile());
}

// The program's own window over the centre is looked through: the chat window beneath counts
// and the main window keeps showing, tick after tick.
TEST(ProbeTimerTick, TheMainWindowOverTheCentreIsLookedThrough) {
  for (bool chatBeneath : {true, false}) {
    SCOPED_TRACE(chatBeneath ? "chat window beneath" : "nothing beneath");
    ChatWindow chat(kChatClass, chatBeneath ? ChatWindow::kOverCentre : ChatWindow::kAway);
    MainWindow main(true, true);
    POINT c = Centre();
    ASSERT_EQ(GetAncestor(WindowFromPoint(c), GA_ROOT), main.Handle()) << "the main window does not cover the centre";
    app::autoShowHide = 1;
    for (int tick = 0; tick < 5; ++tick) {
      app::ProbeTimerTick(main.Handle());
      EXPECT_EQ(app::chatWindow, chatBeneath ? chat.Handle() : nullptr) << "tick " << tick;
      EXPECT_EQ(main.Visible(), chatBeneath) << "tick " << tick;
      if (!chatBeneath) ShowWindow(main.Handle(), SW_SHOWNOACTIVATE);  // shown again by hand: still ignored
    }
    app::autoShowHide = 0;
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

// The steps keep the waits and the order of the modes; the added ones only wait for the chat
// window to take what it was given.
TEST(SendSteps, EachModeInItsOrder) {
  using S = app::SendStep;
  using M = app::SendMode;
  using K = app::SendKey;
  struct Case {
    M mode;
    K key;
    std::vector<S> steps;
  } cases[] = {
      {M::Manual, K::CtrlEnter, {S::kActivateChat, S::kPause, S::kType, S::kPause, S::kActivateMain}},
      {M::Automatic, K::Enter, {S::kType, S::kPause, S::kPause, S::kPostEnter, S::kTaken}},
      {M::Automatic, K::CtrlEnter,
       {S::kType, S::kPause, S::kPause, S::kTaken, S::kActivateChat, S::kPause, S::kPressCtrlEnter, S::kTaken,
        S::kActivateMain}},
      {M::Automatic, K::None, {S::kType, S::kPause}},
      {M::None, K::Enter, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::SendSteps(c.mode, c.key), c.steps)
        << "mode " << static_cast<int>(c.mode) << " key " << static_cast<int>(c.key);
}

HWND keyTarget = nullptr;
// Puts each synthetic key event into the chat window's log, after what was posted before it.
void PostKeyEvent(const std::vector<app::KeyStroke>& strokes) {
  for (const app::KeyStroke& k : strokes) PostMessageA(keyTarget, kKeyEvent, k.virtualKey, k.flags);
}

std::string replyText;
std::string SelectedReply() { return replyText; }

void WriteModes(const char* set, const char* hotkey) {
  tk::DeleteFileAt(app::ConfigFile());
  if (set) tk::IniWrite(app::ConfigFile(), app::kConfigSection, app::config_keys::kSendMode, set);
  if (hotkey) tk::IniWrite(app::ConfigFile(), app::kConfigSection, app::config_keys::kSendKey, hotkey);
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
    EXPECT_TRUE(PumpUntil([] { return !app::SendsPending(); })) << "the send did not end";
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
  // Only a window away from the centre: a child under it belongs to a chat window that counts.
  const ChatWindow::Place places[] = {ChatWindow::kAway};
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

// A chat window of higher rights refuses every post (simulated: Wine has no integrity levels):
// the user is told why, and nothing else is tried.
TEST(SendSelectedReply, ARefusedPostTellsTheUserWhy) {
  MainWindow main(true);
  const DWORD self = GetCurrentThreadId();
  const char* modes[][2] = {{"1", "0"}, {"2", "1"}, {"2", "2"}};
  for (const auto& mode : modes) {
    WriteModes(mode[0], mode[1]);
    ChatWindow chat(kChatClass);
    keyTarget = chat.Handle();
    KeySink sink(PostKeyEvent);
    replyText = "发不出去";
    scripted_sink::Scope refusing({ERROR_ACCESS_DENIED, 0});
    std::atomic<bool> stop{false};
    SeenBox seen;
    std::thread watcher([&] { seen = AnswerBox(self, stop); });
    app::SendSelectedReply(main.Handle(), SelectedReply);
    EXPECT_TRUE(PumpUntil([] { return !app::SendsPending(); })) << "the send did not end";
    stop = true;
    watcher.join();
    EXPECT_EQ(seen.title, "Error") << "Set " << mode[0] << " Hotkey " << mode[1];
    EXPECT_EQ(seen.text, app::SendStopText(app::PostFailure(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(seen.owner, main.Handle());
    EXPECT_EQ(scripted_sink::refused, 1) << "posting went on after the refusal";
    EXPECT_EQ(chat.Log(), std::vector<Message>{});
  }
  tk::DeleteFileAt(app::ConfigFile());
}

}  // namespace
