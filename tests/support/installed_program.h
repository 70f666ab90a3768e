#pragma once
// The installed program started in a fresh copy of its folder, for the end-to-end tests.
#include <windows.h>
#include <gtest/gtest.h>

#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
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

// Types the answer into the input box the program shows and presses OK.
inline bool AnswerInputBox(const drv::App& app, const std::string& answer) {
  drv::InputBoxInfo box = app.WaitInputBox();
  return box && drv::TypeInto(box.box, answer) && drv::Answer(box.box, IDOK);
}

// A new entry of one reply typed into the main window and saved; no message box follows.
inline void AddEntry(const drv::App& app, HWND main, const std::string& keyword, const std::string& reply) {
  ASSERT_TRUE(drv::SetText(drv::Control(main, app::kKeywordBox), keyword));
  ASSERT_TRUE(drv::Click(drv::Control(main, app::kAddReplyButton)));
  ASSERT_TRUE(AnswerInputBox(app, reply));
  ASSERT_TRUE(drv::Settle(main));
  ASSERT_TRUE(drv::Click(drv::Control(main, app::kSaveEntryButton)));
  ASSERT_TRUE(drv::Settle(main));
  EXPECT_FALSE(app.FindMessageBox()) << app.FindMessageBox().text;
}

// Automatic sending chosen in the settings window, with the hotkey answer ("0" Ctrl+Enter,
// "1" Enter), and the window closed again.
inline void ChooseAutomaticSending(const drv::App& app, HWND main, const std::string& hotkey) {
  ASSERT_TRUE(drv::InvokeMenu(main, {"&T.工具", "系统设置"}));
  HWND settings = app.Wait(drv::Match().Text("系统设置"));
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(drv::Settle(settings));
  ASSERT_TRUE(drv::Click(drv::Control(settings, app::kSettingsAutomatic)));
  ASSERT_TRUE(AnswerInputBox(app, hotkey));
  ASSERT_TRUE(drv::Settle(settings));
  ASSERT_TRUE(drv::CloseBox(settings));
  ASSERT_TRUE(drv::WaitUntil([&] { return !IsWindow(settings) && drv::IsEnabled(main); }));
}

}  // namespace e2e
