#include <windows.h>
#include <gtest/gtest.h>

#include "tests/support/clock.h"
#include "toolkit/ui/wait_pumped.h"

namespace {

int ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

struct Nested {
  int calls = 0, result = 0;
  double elapsed = 0;
} nested;
void CALLBACK WaitInsideTick(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (nested.calls++) return;
  double start = NowMs();
  nested.result = tk::WaitPumped(50, 1, 0);
  nested.elapsed = NowMs() - start;
}

}  // namespace

TEST(WaitPumped, WaitsWhileTheThreadsTimersFire) {
  struct Case {
    int amount, pump, unit;
    double atLeastMs;
  } cases[] = {
      {100, 1, 0, 90},  // milliseconds
      {15, 0, 7, 95},   // an unknown unit is the milliseconds per amount
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
    ASSERT_NE(timer, 0u);
    double start = NowMs();
    EXPECT_EQ(tk::WaitPumped(c.amount, c.pump, c.unit), 1);
    double elapsed = NowMs() - start;
    KillTimer(nullptr, timer);
    EXPECT_GE(elapsed, c.atLeastMs) << c.amount << "," << c.pump << "," << c.unit;
    EXPECT_LT(elapsed, 2000) << c.amount << "," << c.pump << "," << c.unit;
    if (c.atLeastMs > 0) {
      EXPECT_GE(ticks, 1) << "the thread's timer must fire inside the wait";
    }
  }
}

TEST(WaitPumped, NestedWaitFromATimerCallback) {
  UINT_PTR timer = SetTimer(nullptr, 0, 10, WaitInsideTick);
  ASSERT_NE(timer, 0u);
  double start = NowMs();
  EXPECT_EQ(tk::WaitPumped(100, 1, 0), 1);
  double elapsed = NowMs() - start;
  KillTimer(nullptr, timer);
  EXPECT_EQ(nested.calls, 1);
  EXPECT_EQ(nested.result, 1);
  EXPECT_GE(nested.elapsed, 45);
  EXPECT_GE(elapsed, 90);
  EXPECT_LT(elapsed, 2000);
}
