// Work beside the caller: it runs on another thread while the caller goes on, Join hands over
// its result and what it threw, and the owner is never left while the work still runs.
#include "toolkit/base/beside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

TEST(Beside, RunsOnAnotherThreadWhileTheCallerGoesOnAndJoinWaitsForIt) {
  tk::Handle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  DWORD worker = 0;
  int result = 0;
  tk::Beside beside([&] {
    WaitForSingleObject(go.get(), INFINITE);  // held until the caller has gone on
    worker = GetCurrentThreadId();
    result = 42;
  });
  EXPECT_EQ(result, 0);
  SetEvent(go.get());
  beside.Join();
  EXPECT_EQ(result, 42);
  EXPECT_NE(worker, GetCurrentThreadId());
}

TEST(Beside, WhatTheWorkThrewComesOutOfJoinOnce) {
  tk::Beside beside([] { throw std::runtime_error("unreadable"); });
  EXPECT_THROW(beside.Join(), std::runtime_error);
  EXPECT_NO_THROW(beside.Join());
}

TEST(Beside, ItsOwnerIsLeftOnlyOnceTheWorkEnded) {
  std::atomic<bool> ended{false};
  {
    tk::Beside beside([&] {
      Sleep(100);
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
