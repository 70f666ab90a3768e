#pragma once
// The installed program started in a fresh copy of its folder, for the end-to-end tests.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/driver/driver.h"

namespace e2e {

// Declared in this order, so that the program ends before its folder goes.
struct Program {
  drv::Installation install;
  drv::App app;
  HWND main = nullptr;
};

// Starts the program in its installation, changed first by `prepare`, and waits until its main
// window has handled what its start-up posted.
inline void Start(Program& p, void (*prepare)(drv::Installation&) = nullptr) {
  ASSERT_TRUE(p.install.Ok());
  if (prepare) prepare(p.install);
  ASSERT_TRUE(p.app.Start(p.install));
  p.main = p.app.WaitMainWindow();
  ASSERT_NE(p.main, nullptr) << "no main window";
  ASSERT_TRUE(drv::Settle(p.main));
}

}  // namespace e2e
