// The program started without the files of its folder (run from inside the zip, or copied
// alone): it says once where it keeps the user's data, creates it, and the first entry saved
// is there at the next start.
#include <gtest/gtest.h>

#include <string>

#include "app/program/main_window_ids.h"
#include "tests/driver/driver.h"

namespace {

bool AnswerInputBox(const drv::App& app, const std::string& answer) {
  drv::InputBoxInfo box = app.WaitInputBox();
  return box && drv::TypeInto(box.box, answer) && drv::Answer(box.box, IDOK);
}

// A folder under the work folder holding nothing but the program.
struct LoneProgram {
  std::string dir = drv::JoinPath(drv::WorkDir(), "alone-" + std::to_string(GetCurrentProcessId()));
  LoneProgram() {
    drv::RemovePath(dir);
    ok = drv::CopyTree(drv::JoinPath(drv::StageDir(), "Repliqo.exe"), drv::JoinPath(dir, "Repliqo.exe"));
  }
  ~LoneProgram() { drv::WaitUntil([&] { return drv::RemovePath(dir); }, 5000); }
  std::string Path(const char* relative) const { return drv::JoinPath(dir, relative); }
  bool ok = false;
};

TEST(UserFiles, AloneInAnEmptyFolderItSaysWhereAndTheFirstEntryIsKept) {
  LoneProgram lone;
  ASSERT_TRUE(lone.ok);
  {
    drv::App app;
    ASSERT_TRUE(app.Start(lone.Path("Repliqo.exe"), lone.dir));
    drv::MessageBoxInfo box = app.WaitMessageBox();
    ASSERT_TRUE(box) << "nothing said about where the data goes";
    EXPECT_EQ(box.title, "提示");
    EXPECT_NE(box.text.find(lone.dir), std::string::npos) << box.text;
    EXPECT_TRUE(drv::FileExists(lone.Path("config.ini")));
    EXPECT_TRUE(drv::FileExists(lone.Path("data\\Thesaurus.db")));
    ASSERT_TRUE(drv::Answer(box.box, IDOK));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(main); }));
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_GT(drv::ListCount(drv::Control(main, app::kKeywordList)), 0) << "the sample thesaurus";

    ASSERT_TRUE(drv::SetText(drv::Control(main, app::kKeywordBox), "第一个词条"));
    ASSERT_TRUE(drv::Click(drv::Control(main, app::kAddReplyButton)));
    ASSERT_TRUE(AnswerInputBox(app, "第一个回复"));
    ASSERT_TRUE(drv::Settle(main));
    ASSERT_TRUE(drv::Click(drv::Control(main, app::kSaveEntryButton)));
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_FALSE(app.FindMessageBox()) << app.FindMessageBox().text;
    app.Kill();
    ASSERT_TRUE(app.WaitExit());
  }
  drv::App again;
  ASSERT_TRUE(again.Start(lone.Path("Repliqo.exe"), lone.dir));
  HWND main = again.WaitMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(drv::Settle(main));
  EXPECT_FALSE(again.FindMessageBox()) << "said once only";
  auto rows = drv::ListItems(drv::Control(main, app::kKeywordList));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "第一个词条");
}

}  // namespace
