// The program where its folders have names the system's code page cannot hold: a portable copy
// in a folder named with "ñ" and Hangul (on a Western system Hangul is foreign, on a Korean one
// "ñ" is), and an installation it cannot write for a user whose %APPDATA% holds "ñ". The
// keyword list, an entry save, the settings, memory optimisation (the plug-in loads) and the
// raw editor all work there, and every file lands where it belongs.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program/main_window_ids.h"
#include "app/thesaurus/raw_editor.h"
#include "tests/driver/driver.h"
#include "tests/support/installed_program.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace {

using Texts = std::vector<std::string>;

constexpr char kSection[] = "系统配置";
const std::vector<std::string> kOptimisationItem = {"&T.工具", "内存优化"};
// No ANSI code page holds both: "ñ" is not in 949, Hangul not in 1252 (nor in 936).
const std::wstring kForeignName = L"Mu\u00F1oz \uD55C\uAE00";
const std::string kConfig = "[系统配置]\r\nThesaurus=.\\data\\Thesaurus.db\r\nSet=1\r\nHotkey=0\r\nForm=0\r\nOptimization=0\r\n";
const std::string kThesaurus = "[你好]\r\n回答=您好\r\n[价格]\r\n回答=请看主页\r\n";

// A folder of the test's own whose name holds the foreign letters.
std::wstring ForeignFolder(const std::wstring& under) {
  return under + L"\\" + kForeignName + L" " + std::to_wstring(GetTickCount()) + L"-" +
         std::to_wstring(GetCurrentProcessId());
}

HWND Start(drv::App& app, const std::wstring& programFolder) {
  if (!app.Start(programFolder + L"\\Repliqo.exe", programFolder)) return nullptr;
  HWND main = app.WaitMainWindow();
  if (!main || !drv::WaitUntil([&] { return drv::IsEnabled(main); }) || !drv::Settle(main)) return nullptr;
  return main;
}

// What a user does once in each folder, checked against the files in `userFiles` (where
// config.ini and data\ live): the list shows the thesaurus, an entry is saved into it, the
// send mode and optimisation are written to config.ini (the plug-in loads: no error, the
// program runs on), the raw editor shows the saved entry from its working copy.
void UseTheProgram(drv::App& app, HWND main, const std::wstring& userFiles) {
  const std::wstring config = userFiles + L"\\config.ini", thesaurus = userFiles + L"\\data\\Thesaurus.db";
  EXPECT_EQ(drv::ListItems(drv::Control(main, app::kKeywordList)), (Texts{"你好", "价格"}));
  // Written once the window has shown.
  EXPECT_TRUE(drv::WaitUntil([&] {
    return tk::IniRead(userFiles + L"\\bin\\config.ini", kSection, "Process ID") == std::to_string(app.ProcessId());
  }));

  ASSERT_NO_FATAL_FAILURE(e2e::AddEntry(app, main, "新词条", "新回复"));
  EXPECT_EQ(drv::ListItems(drv::Control(main, app::kKeywordList)), (Texts{"你好", "价格", "新词条"}));
  EXPECT_EQ(tk::ReadWholeFile(thesaurus), kThesaurus + "[新词条]\r\n回答=新回复\r\n");

  ASSERT_NO_FATAL_FAILURE(e2e::ChooseAutomaticSending(app, main, "1"));
  EXPECT_EQ(tk::IniRead(config, kSection, "Set"), "2");
  EXPECT_EQ(tk::IniRead(config, kSection, "Hotkey"), "1");

  ASSERT_TRUE(drv::InvokeMenu(main, kOptimisationItem));
  EXPECT_TRUE(drv::WaitUntil([&] { return tk::IniRead(config, kSection, "Optimization") == "1"; }));
  ASSERT_TRUE(drv::Settle(main));
  EXPECT_FALSE(app.FindMessageBox()) << app.FindMessageBox().text;
  EXPECT_TRUE(app.Running()) << "the plug-in was not found";

  ASSERT_TRUE(drv::InvokeMenu(main, {"&C.查看", "数据库编辑器"}));
  HWND editor = app.Wait(drv::Match().Text("数据库编辑器"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(drv::Settle(editor));
  EXPECT_NE(drv::Text(drv::Control(editor, app::kEditorText)).find("[新词条]\r\n回答=新回复"), std::string::npos);
  EXPECT_EQ(tk::ReadWholeFile(userFiles + L"\\data\\Thesaurus.ini"), tk::ReadWholeFile(thesaurus));
  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorCancel)));
  ASSERT_TRUE(drv::WaitClosed(editor));
  EXPECT_TRUE(app.Running());
}

// A portable copy: everything stays in its own folder.
TEST(FolderNames, APortableCopyInAFolderOfForeignLetters) {
  const std::wstring root = ForeignFolder(tk::WideFrom936(drv::WorkDir()));
  const std::wstring program = root + L"\\Repliqo";
  ASSERT_TRUE(tk::MakeFolders(program));
  ASSERT_TRUE(tk::CopyMissing(tk::WideFrom936(drv::StageDir()), program));
  ASSERT_TRUE(tk::MakeFolders(program + L"\\data"));
  ASSERT_TRUE(tk::WriteWholeFile(program + L"\\config.ini", kConfig));
  ASSERT_TRUE(tk::WriteWholeFile(program + L"\\data\\Thesaurus.db", kThesaurus));
  {
    drv::App app;
    HWND main = Start(app, program);
    ASSERT_NE(main, nullptr) << "no main window";
    UseTheProgram(app, main, program);
  }
  tk::RemoveFolderTree(root);
}

// ---- A program folder it cannot write, for a user whose profile holds "ñ" ------------------

// The user's roaming folder as the system says it (the registry's user shell folder, which
// the profile's own name would give): set for this prefix's user, put back afterwards.
constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring ShellFolderValue() {
  wchar_t value[MAX_PATH] = L"";
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"AppData", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  return value;
}

bool SetShellFolderValue(const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG done = RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return done == ERROR_SUCCESS;
}

std::wstring SystemAppData() {
  wchar_t path[MAX_PATH] = L"";
  return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

bool CanCreateFileIn(const std::wstring& folder) {
  if (!tk::WriteWholeFile(folder + L"\\probe.tmp", "x")) return false;
  tk::DeleteFileAt(folder + L"\\probe.tmp");
  return true;
}

class ForeignProfile : public ::testing::Test {
protected:
  void SetUp() override {
    program_ = tk::WideFrom936(drv::EnvVar("REPLIQO_READONLY_PROGRAM"));
    ASSERT_TRUE(drv::FileExists(tk::To936(program_ + L"\\Repliqo.exe")));
    if (CanCreateFileIn(program_)) GTEST_SKIP() << "the program folder could not be made read-only on this machine";
    saved_ = ShellFolderValue();
    profile_ = ForeignFolder(tk::WideFrom936(drv::WorkDir()));
    const std::wstring appData = profile_ + L"\\AppData\\Roaming";
    ASSERT_TRUE(tk::MakeFolders(appData));
    ASSERT_TRUE(SetShellFolderValue(appData));
    changed_ = true;
    ASSERT_EQ(SystemAppData(), appData) << "the system does not answer with the user's folder";
    userFiles_ = appData + L"\\Repliqo";
  }
  void TearDown() override {
    if (changed_) SetShellFolderValue(saved_);
    if (!profile_.empty()) tk::RemoveFolderTree(profile_);
  }

  std::wstring program_, profile_, userFiles_, saved_;
  bool changed_ = false;
};

TEST_F(ForeignProfile, AReadOnlyInstallationKeepsTheUsersFilesInTheirProfile) {
  // The release carries the user's files as defaults only.
  const std::string shippedConfig = tk::ReadWholeFile(program_ + L"\\defaults\\config.ini");
  const std::string shippedThesaurus = tk::ReadWholeFile(program_ + L"\\defaults\\data\\Thesaurus.db");
  ASSERT_FALSE(shippedConfig.empty());
  {
    drv::App app;
    HWND main = Start(app, program_);
    ASSERT_NE(main, nullptr) << "no main window";
    EXPECT_EQ(tk::ReadWholeFile(userFiles_ + L"\\config.ini"), shippedConfig) << "copied on first use";
    EXPECT_EQ(tk::ReadWholeFile(userFiles_ + L"\\data\\Thesaurus.db"), shippedThesaurus);
    app.Kill();
    ASSERT_TRUE(app.WaitExit());
  }
  // The user's own files from here on, as the portable copy's.
  ASSERT_TRUE(tk::MakeFolders(userFiles_ + L"\\data"));
  ASSERT_TRUE(tk::WriteWholeFile(userFiles_ + L"\\config.ini", kConfig));
  ASSERT_TRUE(tk::WriteWholeFile(userFiles_ + L"\\data\\Thesaurus.db", kThesaurus));
  drv::App app;
  HWND main = Start(app, program_);
  ASSERT_NE(main, nullptr) << "no main window";
  UseTheProgram(app, main, userFiles_);
  EXPECT_EQ(tk::ReadWholeFile(program_ + L"\\defaults\\config.ini"), shippedConfig);
  EXPECT_EQ(tk::ReadWholeFile(program_ + L"\\defaults\\data\\Thesaurus.db"), shippedThesaurus);
  EXPECT_EQ(GetFileAttributesW((program_ + L"\\config.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
