#pragma once
// The longest round trip of a message to a window, asked again and again from a thread of its
// own until stopped: how long a window leaves its user waiting while it works.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/clock.h"

class AnswerWatch {
public:
  // Each ask waits at most timeoutMs (a window that never answers counts that long).
  explicit AnswerWatch(HWND window, UINT timeoutMs = 30000)
      : window_(window), timeoutMs_(timeoutMs), thread_([this] { Run(); }) {}
  ~AnswerWatch() { Stop(); }
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // Stops asking; the longest round trip in milliseconds.
  double Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }
  int Asks() const { return asks_; }
  // An ask that timed out or found no window.
  bool Failed() const { return failed_; }

private:
  void Run() {
    while (!stop_) {
      const double sent = NowMs();
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs_, &result)) failed_ = true;
      longest_ = std::max(longest_.load(), NowMs() - sent);
      ++asks_;
      Sleep(5);
    }
  }
  HWND window_;
  UINT timeoutMs_;
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::atomic<int> asks_{0};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};
