// Reply delivery timings of the installed program against the test chat window.
//   bench_delivery PROGRAM_DIR WORK_DIR RUNS BARE_WINDOW_EXE [long]
// Prints, for each send mode, the median time from the double-click to the last message that
// the chat window receives, beside the sum of the waits that the mode goes through and
// beside the same number of bare waits timed here; then the median and worst time from the
// chat window leaving the screen centre to the main window hidden; then the typing time of a
// 10,000-byte reply (first to last character in the chat window) beside the same characters
// posted bare (from a thread of the bench, beside its reading of the log), into an ANSI and
// into a Unicode window; then a 144,000-byte reply in Enter mode: double-click to its Enter
// beside the same characters posted bare the same way plus the mode's two waits and the Enter,
// and the longest time the main window leaves a message unanswered during the send beside a
// bare window of another process asked the same meanwhile, and where the chat window's time
// went in both (the spread and each pair's ratio too, the machine being shared). "long": that
// send alone, RUNS pairs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_window.h"
#include "app/delivery/delivery.h"
#include "app/program/main_window_ids.h"
#include "tests/chatwin/chatwin_client.h"
#include "tests/support/answer_watch.h"
#include "tests/support/clock.h"
#include "tests/support/mixed_text.h"
#include "toolkit/ui/wait_pumped.h"
#include "app/program/stored_settings.h"

namespace {

constexpr char kCaptionPrefix[] = "Repliqo(";
constexpr char kReply[] = "您好 hello，欢迎！";

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename Condition>
bool WaitFor(Condition done, DWORD timeoutMs = 10000) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    Sleep(1);
  }
  return true;
}

bool IsMainWindow(HWND hwnd) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  return std::string(caption).rfind(kCaptionPrefix, 0) == 0;
}

// The installed program with the given settings and the sample reply, its window beside the
// chat window; ended on destruction.
class Program {
public:
  Program(const std::string& dir, const char* set, const char* hotkey, const char* form,
          const std::string& reply = kReply) {
    const std::string config = dir + "\\config.ini", section = "系统配置";
    DeleteFileA(config.c_str());
    WritePrivateProfileStringA(section.c_str(), app::config_keys::kThesaurus, ".\\data\\Thesaurus.db", config.c_str());
    WritePrivateProfileStringA(section.c_str(), app::config_keys::kSendMode, set, config.c_str());
    WritePrivateProfileStringA(section.c_str(), app::config_keys::kSendKey, hotkey, config.c_str());
    WritePrivateProfileStringA(section.c_str(), app::config_keys::kAutoShowHide, form, config.c_str());
    // The installation carries no data folder: the program makes it from its defaults at the
    // first start, which would be after this.
    CreateDirectoryA((dir + "\\data").c_str(), nullptr);
    std::string thesaurus = "[问候]\r\n回答=" + reply + "\r\n";
    HANDLE file = CreateFileA((dir + "\\data\\Thesaurus.db").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, thesaurus.data(), static_cast<DWORD>(thesaurus.size()), &written, nullptr)) {
      std::fprintf(stderr, "the thesaurus could not be written (error %lu)\n", GetLastError());
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      return;
    }
    CloseHandle(file);

    std::string exe = dir + "\\Repliqo.exe";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &startup, &info))
      return;
    process_ = info.hProcess;
    CloseHandle(info.hThread);
    WaitFor([&] { return (main_ = bench::TopLevelWindowOf(info.dwProcessId, IsMainWindow)) != nullptr; }, 30000);
    if (!main_) {
      std::fprintf(stderr, "no main window\n");
      return;
    }
    RECT r;
    GetWindowRect(main_, &r);
    SetWindowPos(main_, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND keywords = GetDlgItem(main_, app::kKeywordList);
    replies_ = GetDlgItem(main_, app::kReplyList);
    // The window may show before its keyword list is filled: a selection before would be lost.
    WaitFor([&] { return SendMessageA(keywords, LB_GETCOUNT, 0, 0) > 0; });
    SendMessageA(keywords, LB_SETCURSEL, 0, 0);
    PostMessageA(main_, WM_COMMAND, MAKEWPARAM(app::kKeywordList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(keywords));
    WaitFor([&] { return SendMessageA(replies_, LB_GETCOUNT, 0, 0) > 0; });
    SendMessageA(replies_, LB_SETCURSEL, 0, 0);
  }
  ~Program() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Ok() const { return replies_ && SendMessageA(replies_, LB_GETCOUNT, 0, 0) > 0; }
  HWND Main() const { return main_; }
  void DoubleClickReply() const {
    PostMessageA(main_, WM_COMMAND, MAKEWPARAM(app::kReplyList, LBN_DBLCLK), reinterpret_cast<LPARAM>(replies_));
  }

private:
  HANDLE process_ = nullptr;
  HWND main_ = nullptr;
  HWND replies_ = nullptr;
};

bool IsBareWindow(HWND hwnd) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  return std::string(caption) == "Bare window";
}

// How the chat window went through a send's messages: when the first arrived after the
// start, how long it waited between characters in gaps of over a millisecond (its queue run
// empty, or its thread not running), its time per message outside those gaps, and the time
// from the last character to the send key.
struct Flow {
  double first = 0, idle = 0, busyUs = 0, key = 0;
  double idleGaps = 0;  // how many gaps over 1 ms
  double shortIdle = 0;  // gaps of 0.2 to 1 ms, counted in the busy time
};

// Runs a floor's posts on a thread of their own while this thread waits for the chat log to
// reach `count` messages, as it does during the program's sends: both run beside the same
// reading of the log. The floor's start is its first post (the thread's start not counted).
// False when the messages did not all arrive in time.
bool PostBesideTheReading(const chatwin::Process& chat, size_t count, DWORD timeoutMs, double* start,
                          const std::function<void()>& post) {
  std::thread poster([&] {
    *start = NowMs();
    post();
  });
  const bool whole = chat.WaitMessages(count, timeoutMs);
  poster.join();
  return whole;
}

Flow FlowOf(const std::vector<chatwin::Received>& got, size_t from, size_t count, double start) {
  Flow flow;
  flow.first = got[from].ms - start;
  for (size_t i = from + 1; i + 1 < from + count; ++i) {
    const double gap = got[i].ms - got[i - 1].ms;
    if (gap > 1) {
      flow.idle += gap;
      ++flow.idleGaps;
    } else if (gap > 0.2) {
      flow.shortIdle += gap;
    }
  }
  flow.key = got[from + count - 1].ms - got[from + count - 2].ms;
  flow.busyUs = 1000 * (got[from + count - 2].ms - got[from].ms - flow.idle) / static_cast<double>(count - 1);
  return flow;
}

struct Mode {
  const char* name;
  const char* set;
  const char* hotkey;
  size_t keys;  // messages after the text
  int waits;    // pauses of 100 ms before the last message
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_delivery PROGRAM_DIR WORK_DIR RUNS BARE_WINDOW_EXE [long]\n");
    return 2;
  }
  const std::string dir = argv[1], work = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  // "long": the 144,000-byte send alone, RUNS times.
  const bool longOnly = argc > 5 && std::string(argv[5]) == "long";
  const size_t text = std::string(kReply).size();
  const Mode modes[] = {
      {"manual", "1", "0", 0, 1},
      {"automatic, Enter", "2", "1", 1, 2},
      {"automatic, Ctrl+Enter", "2", "2", 4, 3},
  };

  if (!longOnly) {
  // Goal: diff within 30 ms of the waits.
  std::printf("%-34s %10s %10s %10s %10s %8s\n", "double-click to last message (ms)", "median", "waits", "diff",
              "bare", "ratio");
  for (const Mode& mode : modes) {
    chatwin::Process chat;
    if (!chat.Start(work + "\\bench-chat.log")) {
      std::fprintf(stderr, "the test chat window did not start\n");
      return 1;
    }
    Program program(dir, mode.set, mode.hotkey, "0");
    if (!program.Ok()) {
      std::fprintf(stderr, "the program did not start with its reply list filled\n");
      return 1;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const size_t before = chat.Count(), expected = before + text + mode.keys;
      const double start = NowMs();
      program.DoubleClickReply();
      if (!chat.WaitMessages(expected)) {
        std::fprintf(stderr, "%s: only %zu of %zu messages arrived\n", mode.name, chat.Count() - before,
                     expected - before);
        return 1;
      }
      times.push_back(chat.Messages()[expected - 1].ms - start);
      Sleep(300);  // the send returns the focus to the main window before the next one
    }
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
      const double start = NowMs();
      for (int i = 0; i < mode.waits; ++i) tk::WaitPumped(100, 1, 0);
      bare.push_back(NowMs() - start);
    }
    const double median = Median(times), nominal = 100.0 * mode.waits, floor = Median(bare);
    std::printf("%-34s %10.1f %10.1f %10.1f %10.1f %8.2f\n", mode.name, median, nominal, median - nominal, floor,
                median / floor);
  }

  {
    chatwin::Process chat;
    if (!chat.Start(work + "\\bench-chat.log")) return 1;
    Program program(dir, "1", "0", "1");
    if (!program.Ok()) return 1;
    HWND main = program.Main();
    WaitFor([&] { return IsWindowVisible(main) != FALSE; });
    std::vector<double> hide;
    for (int run = 0; run < runs; ++run) {
      chat.Ask(chatwin::kAway);
      const double left = NowMs();
      if (!WaitFor([&] { return !IsWindowVisible(main); })) {
        std::fprintf(stderr, "the main window stayed visible\n");
        return 1;
      }
      hide.push_back(NowMs() - left);
      chat.Ask(chatwin::kOverCentre);
      WaitFor([&] { return IsWindowVisible(main) != FALSE; });
      // Shown again just after a tick: leave at spread phases of the timer's period.
      Sleep(static_cast<DWORD>(run * 37 % 100));
    }
    std::printf("%-34s %10s %10s %10s\n", "chat window gone to main hidden", "median", "worst", "goal");
    std::printf("%-34s %10.1f %10.1f %10.1f\n", "(ms, probe period 100)", Median(hide),
                *std::max_element(hide.begin(), hide.end()), 150.0);
  }

  // A long reply: the paced bursts of the program beside one unpaced run of posts.
  const std::string longReply = test_text::MixedText(10000);
  std::printf("%-34s %10s %10s %8s\n", "10,000-byte reply, first to last", "median", "bare", "ratio");
  for (bool unicode : {false, true}) {
    const size_t units = app::CharacterUnits(longReply, unicode).size();
    chatwin::Process chat;
    if (!chat.Start(work + "\\bench-chat.log", unicode ? "unicode" : "")) return 1;
    Program program(dir, "2", "0", "0", longReply);
    if (!program.Ok()) return 1;
    std::vector<double> typing, bare;
    for (int run = 0; run < runs; ++run) {
      const size_t before = chat.Count();
      program.DoubleClickReply();
      if (!chat.WaitMessages(before + units, 60000)) {
        std::fprintf(stderr, "the long reply did not arrive whole\n");
        return 1;
      }
      const std::vector<chatwin::Received> got = chat.Messages();
      typing.push_back(got[before + units - 1].ms - got[before].ms);
      Sleep(300);
    }
    const std::vector<WPARAM> posted = app::CharacterUnits(longReply, unicode);
    for (int run = 0; run < runs; ++run) {
      const size_t before = chat.Count();
      double start = 0;
      const bool whole = PostBesideTheReading(chat, before + units, 60000, &start, [&] {
        for (WPARAM unit : posted) {
          if (unicode) PostMessageW(chat.Window(), WM_CHAR, unit, 0);
          else PostMessageA(chat.Window(), WM_CHAR, unit, 0);
        }
      });
      if (!whole) return 1;
      const std::vector<chatwin::Received> got = chat.Messages();
      bare.push_back(got[before + units - 1].ms - got[before].ms);
    }
    char name[64];
    std::snprintf(name, sizeof name, "(ms, %s window, %zu messages)", unicode ? "Unicode" : "ANSI", units);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", name, Median(typing), Median(bare), Median(typing) / Median(bare));
  }

  }

  // A 144,000-byte reply in Enter mode, beside the floor of posting it bare.
  {
    const std::string huge = test_text::MixedText(144000);
    const size_t units = huge.size() + 1;  // and the Enter
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION bareInfo = {};
    std::string bareExe = argv[4];
    if (!CreateProcessA(bareExe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &bareInfo)) {
      std::fprintf(stderr, "the bare window did not start\n");
      return 1;
    }
    CloseHandle(bareInfo.hThread);
    HWND bare = nullptr;
    WaitFor([&] { return (bare = bench::TopLevelWindowOf(bareInfo.dwProcessId, IsBareWindow)) != nullptr; });
    chatwin::Process chat;
    if (!bare || !chat.Start(work + "\\bench-chat.log")) {
      std::fprintf(stderr, "the bare window or the test chat window did not start\n");
      TerminateProcess(bareInfo.hProcess, 1);
      return 1;
    }
    Program program(dir, "2", "1", "0", huge);
    if (!program.Ok()) {
      std::fprintf(stderr, "the program did not start with the long reply in its list\n");
      TerminateProcess(bareInfo.hProcess, 1);
      return 1;
    }
    const int hugeRuns = longOnly ? runs : std::max(3, runs / 3);
    std::vector<double> sends, floors, ratios, mainLongest, bareLongest;
    std::vector<Flow> sendFlows, floorFlows;
    for (int run = 0; run < hugeRuns; ++run) {
      size_t before = chat.Count();
      AnswerWatch mainWatch(program.Main()), bareWatch(bare);
      const double start = NowMs();
      program.DoubleClickReply();
      if (!chat.WaitMessages(before + units, 300000)) {
        std::fprintf(stderr, "the 144,000-byte reply did not arrive whole\n");
        return 1;
      }
      std::vector<chatwin::Received> got = chat.Messages();
      sends.push_back(got[before + units - 1].ms - start);
      sendFlows.push_back(FlowOf(got, before, units, start));
      mainLongest.push_back(mainWatch.Stop());
      bareLongest.push_back(bareWatch.Stop());
      Sleep(300);

      // The same questions to the windows meanwhile: they go through the same Wine server.
      AnswerWatch idleMain(program.Main()), idleBare(bare);
      before = chat.Count();
      double bareStart = 0;
      const bool whole = PostBesideTheReading(chat, before + units, 300000, &bareStart, [&] {
        for (unsigned char byte : huge) PostMessageA(chat.Window(), WM_CHAR, byte, 0);
        tk::WaitPumped(100, 1, 0);
        tk::WaitPumped(100, 1, 0);
        PostMessageA(chat.Window(), WM_KEYDOWN, 13, 0);
      });
      if (!whole) return 1;
      got = chat.Messages();
      floors.push_back(got[before + units - 1].ms - bareStart);
      floorFlows.push_back(FlowOf(got, before, units, bareStart));
      ratios.push_back(sends.back() / floors.back());
      Sleep(300);
    }
    TerminateProcess(bareInfo.hProcess, 0);
    CloseHandle(bareInfo.hProcess);
    auto range = [](const std::vector<double>& v) {
      char text[48];
      std::snprintf(text, sizeof text, "%.0f-%.0f", *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
      return std::string(text);
    };
    auto field = [](const std::vector<Flow>& flows, double Flow::*member) {
      std::vector<double> v;
      for (const Flow& f : flows) v.push_back(f.*member);
      return Median(v);
    };
    std::printf("%-34s %10s %10s %8s\n", "144,000-byte reply, Enter mode", "Repliqo", "bare", "ratio");
    std::printf("%-34s %10.1f %10.1f %8.3f\n", "double-click to Enter (ms)", Median(sends), Median(floors),
                Median(sends) / Median(floors));
    std::printf("%-34s %10s %10s %8s\n", "  spread (ms, least-most)", range(sends).c_str(), range(floors).c_str(),
                "");
    std::printf("%-34s %8.3f, %.3f-%.3f\n", "  ratio of each pair: median, range", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("%-34s %10.1f %10.1f\n", "  to the first character (ms)", field(sendFlows, &Flow::first),
                field(floorFlows, &Flow::first));
    std::printf("%-34s %10.1f %10.1f\n", "  chat window idle, gaps > 1 ms", field(sendFlows, &Flow::idle),
                field(floorFlows, &Flow::idle));
    std::printf("%-34s %10.0f %10.0f\n", "    how many such gaps", field(sendFlows, &Flow::idleGaps),
                field(floorFlows, &Flow::idleGaps));
    std::printf("%-34s %10.1f %10.1f\n", "  gaps of 0.2-1 ms, in the busy time", field(sendFlows, &Flow::shortIdle),
                field(floorFlows, &Flow::shortIdle));
    std::printf("%-34s %10.1f %10.1f\n", "  last character to the Enter (ms)", field(sendFlows, &Flow::key),
                field(floorFlows, &Flow::key));
    std::printf("%-34s %10.1f %10.1f\n", "  chat window busy, us per message", field(sendFlows, &Flow::busyUs),
                field(floorFlows, &Flow::busyUs));
    std::printf("%-34s %10.1f %10.1f %8s\n", "longest unanswered message (ms)",
                *std::max_element(mainLongest.begin(), mainLongest.end()),
                *std::max_element(bareLongest.begin(), bareLongest.end()), "");
    std::printf("(%d runs; goals: ratio under 1.05, the main window under 100 ms)\n", hugeRuns);
  }
  return 0;
}
