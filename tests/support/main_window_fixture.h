#pragma once
// Repliqo.exe in a fresh installation with a chosen thesaurus, worked through its windows.
#include <windows.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "tests/driver/driver.h"

namespace e2e {

using Texts = std::vector<std::string>;

inline constexpr char kThesaurus[] = "data\\Thesaurus.db";
inline constexpr char kWorkingCopy[] = "data\\Thesaurus.ini";

// The lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// A message sent to a window of the program under test; 0 when it did not answer.
inline LRESULT SendTo(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, drv::kTimeout, &result) ? result : 0;
}

class MainWindowTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Read-only files would keep the installation from being removed.
    for (const char* f : {kThesaurus, kWorkingCopy})
      SetFileAttributesA(install_.Path(f).c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // Writes the configuration (with more lines of its section, each ended by CR LF) and the
  // thesaurus, starts the program and waits for its window.
  void Start(const std::string& thesaurus, const std::string& moreSettings = "") {
    ASSERT_TRUE(install_.Ok()) << install_.Dir();
    ASSERT_TRUE(install_.Write("config.ini", Lines({"[系统配置]", "Thesaurus=.\\data\\Thesaurus.db", "Set=1",
                                                    "Hotkey=0", "Form=0", "Optimization=0"}) +
                                                 moreSettings));
    ASSERT_TRUE(install_.Write(kThesaurus, thesaurus));
    ASSERT_TRUE(app_.Start(install_));
    main_ = app_.WaitMainWindow();
    ASSERT_NE(main_, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(main_); }));
  }

  HWND Item(int id) const { return drv::Control(main_, id); }
  Texts Keywords() const { return drv::ListItems(Item(app::kKeywordList)); }
  Texts Replies() const { return drv::ListItems(Item(app::kReplyList)); }
  std::string KeywordBox() const { return drv::Text(Item(app::kKeywordBox)); }
  std::string File(const char* relative = kThesaurus) const { return install_.Read(relative); }

  // Selects the keyword row as a click does and waits until its entry is shown.
  void Select(int row) {
    ASSERT_TRUE(drv::SelectRow(Item(app::kKeywordList), row)) << "row " << row;
    ASSERT_TRUE(drv::Settle(main_));
  }
  void SelectReply(int row) {
    ASSERT_EQ(SendTo(Item(app::kReplyList), LB_SETCURSEL, static_cast<WPARAM>(row)), static_cast<LRESULT>(row));
  }
  void SetKeyword(const std::string& text) { ASSERT_TRUE(drv::SetText(Item(app::kKeywordBox), text)); }

  // Clicks the button and waits until the program has handled the click.
  void ClickAndSettle(int id) {
    ASSERT_TRUE(drv::Click(Item(id))) << "button " << id;
    ASSERT_TRUE(drv::Settle(main_));
  }
  // Clicks the button and returns the message box it opens.
  drv::MessageBoxInfo BoxAfterClick(int id) {
    EXPECT_TRUE(drv::Click(Item(id))) << "button " << id;
    return app_.WaitMessageBox();
  }
  drv::InputBoxInfo InputAfterClick(int id) {
    EXPECT_TRUE(drv::Click(Item(id))) << "button " << id;
    return app_.WaitInputBox();
  }

  // The "回答" value as the profile functions read it now; "<none>" when the key is missing.
  std::string ReplyValue(const std::string& section) const {
    std::string path = install_.Path(kThesaurus);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // read the file afresh
    char value[4096] = "";
    GetPrivateProfileStringA(section.c_str(), "回答", "<none>", value, sizeof value, path.c_str());
    return value;
  }
  bool HasKey(const std::string& section, const char* key) const {
    std::string path = install_.Path(kThesaurus);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    char value[256] = "";
    GetPrivateProfileStringA(section.c_str(), key, "<none>", value, sizeof value, path.c_str());
    return std::string(value) != "<none>";
  }

  // Button "添加" of the replies, the text typed into its input box and OK.
  void AddReplyTyped(const std::string& text) {
    drv::InputBoxInfo box = InputAfterClick(app::kAddReplyButton);
    ASSERT_TRUE(box);
    ASSERT_TRUE(drv::TypeInto(box.box, text));
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
  }

  // No message box is open once the program has handled everything posted to it.
  bool NoMessageBox() { return drv::Settle(main_) && !app_.FindMessageBox(); }

  drv::Installation install_;
  drv::App app_;
  HWND main_ = nullptr;
};

}  // namespace e2e
