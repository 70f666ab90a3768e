// Where the installed program finds its files and libraries, as users start and install it:
// from another current folder (a Run key, a shortcut without "Start in"), with a plug-in
// planted at the current drive's root, and from a program folder it cannot write (Program
// Files for a standard user).
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
#include "app/thesaurus/raw_editor.h"
#include "tests/driver/driver.h"
#include "app/program/stored_settings.h"
#include "tests/support/installed_program.h"

namespace {

using Texts = std::vector<std::string>;

constexpr char kSection[] = "系统配置";
const std::vector<std::string> kOptimisationItem = {"&T.工具", "内存优化"};
constexpr char kMissingPlugin[] = "无法找到指定DLL库文件“\\plugin\\Kestrum.dll”中的输出命令“cleanup”";

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

std::string Config(const char* set, const char* hotkey, const char* optimisation) {
  return Lines({"[系统配置]", "Thesaurus=.\\data\\Thesaurus.db"}) + "Set=" + set + "\r\nHotkey=" + hotkey +
         "\r\nForm=0\r\nOptimization=" + optimisation + "\r\n";
}

std::string IniValue(const std::string& file, const char* key) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // read the file afresh
  char value[256] = "";
  GetPrivateProfileStringA(kSection, key, "", value, sizeof value, file.c_str());
  return value;
}

// The program's window once it is ready for input.
HWND StartIn(drv::App& app, const std::string& exe, const std::string& currentFolder) {
  if (!app.Start(exe, currentFolder)) return nullptr;
  HWND main = app.WaitMainWindow();
  if (!main || !drv::WaitUntil([&] { return drv::IsEnabled(main); }) || !drv::Settle(main)) return nullptr;
  return main;
}


// What the settings window shows: the checked send mode ("1", "2" or "") and the key label.
std::pair<std::string, std::string> ShownSendMode(const drv::App& app, HWND main) {
  if (!drv::InvokeMenu(main, {"&T.工具", "系统设置"})) return {"no menu", ""};
  HWND settings = app.Wait(drv::Match().Text("系统设置"));
  if (!settings || !drv::Settle(settings)) return {"no window", ""};
  std::string mode = drv::CheckState(drv::Control(settings, app::kSettingsManual)) == BST_CHECKED      ? "1"
                     : drv::CheckState(drv::Control(settings, app::kSettingsAutomatic)) == BST_CHECKED ? "2"
                                                                                                         : "";
  HWND label = drv::Control(settings, app::kSettingsHotkeyLabel);
  std::string key = drv::IsVisible(label) ? drv::Text(label) : "";
  drv::CloseBox(settings);
  drv::WaitUntil([&] { return !IsWindow(settings) && drv::IsEnabled(main); });
  drv::Settle(main);
  return {mode, key};
}

// The files of an installation are found from the executable's folder, whatever the current
// folder holds: another program's config.ini and thesaurus there are never read or written.
TEST(StartFolder, AnotherCurrentFolderGivesTheSameKeywordsAndSettings) {
  drv::Installation install;
  ASSERT_TRUE(install.Ok());
  ASSERT_TRUE(install.Write("config.ini", Config("2", "2", "0")));
  ASSERT_TRUE(install.Write("data\\Thesaurus.db", Lines({"[你好]", "回答=您好", "[价格]", "回答=请看主页"})));
  const std::string decoy = drv::JoinPath(drv::WorkDir(), "decoy");
  const std::string decoyConfig = Config("1", "0", "0");
  const std::string decoyThesaurus = Lines({"[别的]", "回答=不是这个"});
  ASSERT_TRUE(drv::WriteFileBytes(drv::JoinPath(decoy, "config.ini"), decoyConfig));
  ASSERT_TRUE(drv::WriteFileBytes(drv::JoinPath(decoy, "data\\Thesaurus.db"), decoyThesaurus));
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);

  for (const std::string& current : {decoy, std::string(system)}) {
    SCOPED_TRACE("started in " + current);
    drv::App app;
    HWND main = StartIn(app, install.Path("Repliqo.exe"), current);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(drv::ListItems(drv::Control(main, app::kKeywordList)), (Texts{"你好", "价格"}));
    EXPECT_EQ(ShownSendMode(app, main), std::make_pair(std::string("2"), std::string("发送热键：Ctrl+回车键")));
    // Written once the window has shown.
    EXPECT_TRUE(drv::WaitUntil([&] {
      return install.IniRead("bin\\config.ini", kSection, app::config_keys::kProcessId) == std::to_string(app.ProcessId());
    }));
    ASSERT_TRUE(drv::InvokeMenu(main, kOptimisationItem));
    EXPECT_TRUE(drv::WaitUntil([&] { return install.IniRead("config.ini", kSection, app::config_keys::kOptimization) == "1"; }));
    ASSERT_TRUE(drv::InvokeMenu(main, kOptimisationItem));
    EXPECT_TRUE(drv::WaitUntil([&] { return install.IniRead("config.ini", kSection, app::config_keys::kOptimization) == "0"; }));
    EXPECT_TRUE(app.Running());
  }
  EXPECT_EQ(drv::ReadFileBytes(drv::JoinPath(decoy, "config.ini")), decoyConfig);
  EXPECT_EQ(drv::ReadFileBytes(drv::JoinPath(decoy, "data\\Thesaurus.db")), decoyThesaurus);
  EXPECT_FALSE(drv::FileExists(drv::JoinPath(decoy, "bin")));
}

// The plug-in is loaded from the program folder only. The name "\plugin\Kestrum.dll" handed
// to the system loader would be looked up at the current drive's root, where any user may
// put a library of that name: without the plug-in the program says so and works on without
// trimming, and the planted library is never loaded.
TEST(Libraries, PluginAtTheCurrentDriveRootIsNeverLoaded) {
  const std::string drive = drv::EnvVar("REPLIQO_PLANTED_DRIVE");
  ASSERT_FALSE(drive.empty());
  const std::string planted = drive + "\\plugin\\Kestrum.dll", marker = drive + "\\plugin\\loaded";
  ASSERT_TRUE(drv::CopyTree(drv::JoinPath(drv::TestBinDir(), "recording\\Kestrum.dll"), planted));
  ASSERT_TRUE(drv::WriteFileBytes(drive + "\\work\\keep", ""));
  drv::RemovePath(marker);

  for (const std::string& current : {drive + "\\", drive + "\\work"}) {
    SCOPED_TRACE("started in " + current);
    drv::Installation install;
    ASSERT_TRUE(install.Ok());
    ASSERT_TRUE(install.Remove("plugin\\Kestrum.dll"));
    ASSERT_TRUE(install.Write("config.ini", Config("1", "0", "1")));
    drv::App app;
    ASSERT_TRUE(app.Start(install.Path("Repliqo.exe"), current));
    drv::MessageBoxInfo box = app.WaitMessageBox();
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(box.title, "错误");
    EXPECT_EQ(box.text, kMissingPlugin);
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    ASSERT_TRUE(drv::Settle(app.WaitMainWindow()));
    EXPECT_TRUE(app.Running());
    EXPECT_EQ(install.IniRead("config.ini", kSection, app::config_keys::kOptimization), "0");
    EXPECT_FALSE(drv::FileExists(marker)) << "the planted library was loaded";
  }
}

// ---- A program folder that cannot be written ----------------------------------------------

std::string PerUserFolder() {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return drv::JoinPath(path, "Repliqo");
}

bool CanCreateFileIn(const std::string& folder) {
  std::string probe = drv::JoinPath(folder, "probe.tmp");
  if (!drv::WriteFileBytes(probe, "x")) return false;
  drv::RemovePath(probe);
  return true;
}

// The read-only program folder is prepared by the test fixture; the per-user folder is the
// Wine prefix's own and left empty for the next test.
class ReadOnlyProgramFolder : public ::testing::Test {
protected:
  void SetUp() override {
    program_ = drv::EnvVar("REPLIQO_READONLY_PROGRAM");
    perUser_ = PerUserFolder();
    ASSERT_TRUE(drv::FileExists(drv::JoinPath(program_, "Repliqo.exe"))) << program_;
    ASSERT_FALSE(perUser_.empty());
    if (CanCreateFileIn(program_)) GTEST_SKIP() << "the program folder could not be made read-only on this machine";
    ASSERT_TRUE(drv::RemovePath(perUser_));
    // The release carries the user's files as defaults only.
    for (const char* f : {"defaults\\config.ini", "defaults\\data\\Thesaurus.db"}) shipped_.push_back(Program(f));
  }
  void TearDown() override { drv::RemovePath(perUser_); }

  std::string Program(const char* relative) const { return drv::ReadFileBytes(drv::JoinPath(program_, relative)); }
  std::string UserPath(const char* relative) const { return drv::JoinPath(perUser_, relative); }
  HWND Start(drv::App& app) const { return StartIn(app, drv::JoinPath(program_, "Repliqo.exe"), program_); }

  std::string program_, perUser_;
  std::vector<std::string> shipped_;
};

// Settings, the optimisation toggle and thesaurus edits go to %APPDATA%\Repliqo, which starts
// as a copy of the program folder's defaults, and are there again at the next start; the raw
// editor works there too. The program folder keeps its bytes.
TEST_F(ReadOnlyProgramFolder, UserFilesLiveAndPersistInThePerUserFolder) {
  {
    drv::App app;
    HWND main = Start(app);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(drv::ReadFileBytes(UserPath("config.ini")), shipped_[0]) << "copied on first use";
    EXPECT_EQ(drv::ReadFileBytes(UserPath("data\\Thesaurus.db")), shipped_[1]);
    EXPECT_TRUE(drv::WaitUntil([&] {
      return IniValue(UserPath("bin\\config.ini"), app::config_keys::kProcessId) == std::to_string(app.ProcessId());
    })) << "written once the window has shown";
    const Texts shippedKeywords = drv::ListItems(drv::Control(main, app::kKeywordList));
    EXPECT_FALSE(shippedKeywords.empty());

    // Send mode: automatic with Enter.
    ASSERT_NO_FATAL_FAILURE(e2e::ChooseAutomaticSending(app, main, "1"));
    // Optimisation on.
    ASSERT_TRUE(drv::InvokeMenu(main, kOptimisationItem));
    ASSERT_TRUE(drv::WaitUntil([&] { return IniValue(UserPath("config.ini"), app::config_keys::kOptimization) == "1"; }));
    // A new entry.
    ASSERT_NO_FATAL_FAILURE(e2e::AddEntry(app, main, "新词条", "新回复"));
    Texts expected = shippedKeywords;
    expected.push_back("新词条");
    EXPECT_EQ(drv::ListItems(drv::Control(main, app::kKeywordList)), expected);

    // The raw editor shows the thesaurus and keeps its working copy beside it.
    ASSERT_TRUE(drv::InvokeMenu(main, {"&C.查看", "数据库编辑器"}));
    HWND editor = app.Wait(drv::Match().Text("数据库编辑器"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(drv::Settle(editor));
    EXPECT_NE(drv::Text(drv::Control(editor, app::kEditorText)).find("[新词条]\r\n回答=新回复"), std::string::npos);
    EXPECT_TRUE(drv::FileExists(UserPath("data\\Thesaurus.ini")));
    ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorCancel)));
    ASSERT_TRUE(drv::WaitClosed(editor));
    app.Kill();
    ASSERT_TRUE(app.WaitExit());
  }
  const std::string config = UserPath("config.ini");
  EXPECT_EQ(IniValue(config, app::config_keys::kSendMode), "2");
  EXPECT_EQ(IniValue(config, app::config_keys::kSendKey), "1");
  EXPECT_EQ(IniValue(config, app::config_keys::kAutoShowHide), "0");
  EXPECT_EQ(IniValue(config, app::config_keys::kOptimization), "1");
  EXPECT_EQ(Program("defaults\\config.ini"), shipped_[0]);
  EXPECT_EQ(Program("defaults\\data\\Thesaurus.db"), shipped_[1]);
  EXPECT_FALSE(drv::FileExists(drv::JoinPath(program_, "config.ini")));

  drv::App again;
  HWND main = Start(again);
  ASSERT_NE(main, nullptr);
  Texts keywords = drv::ListItems(drv::Control(main, app::kKeywordList));
  ASSERT_FALSE(keywords.empty());
  EXPECT_EQ(keywords.back(), "新词条");
  EXPECT_EQ(drv::MenuChecked(main, kOptimisationItem), std::optional<bool>(true));
  EXPECT_EQ(ShownSendMode(again, main), std::make_pair(std::string("2"), std::string("发送热键：回车键")));
  EXPECT_TRUE(again.Running());
}

}  // namespace
