// What the next start finds of an earlier update: the files its clean-up script names.
#include <gtest/gtest.h>

#include "app/maintenance/update_leftovers.h"
#include "protocol/update_files.h"
#include "updater/flow/safe_forms.h"

namespace {

TEST(Leftovers, TheCleanupScriptsFilesAreFoundAgain) {
  const std::wstring dir = L"C:\\Program Files\\Repliqo\\";
  struct Case {
    std::wstring name;
    bool found;
  };
  const Case cases[] = {
      {L"pkg.zip", true},
      {L"更新包 2.zip", true},
      {L"Muñoz 한글.zip", true},  // letters no ANSI code page holds all of
      {L"..\\Repliqo.exe", false},    // not directly in the folder
      {L"sub\\pkg.zip", false},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> files = app::FilesNamedByCleanupScript(updater::CleanupScriptText(dir, c.name), dir);
    EXPECT_EQ(files, c.found ? std::vector<std::wstring>{dir + c.name} : std::vector<std::wstring>{}) << c.name;
    // The script file's bytes read back to the same text, whatever the letters.
    EXPECT_EQ(tk::CleanupScriptTextOf(tk::CleanupScriptBytes(updater::CleanupScriptText(dir, c.name))),
              updater::CleanupScriptText(dir, c.name));
  }
  EXPECT_EQ(app::FilesNamedByCleanupScript(updater::CleanupScriptText(L"D:\\other\\", L"pkg.zip"), dir), std::vector<std::wstring>{});
  // A script of an earlier version, in code page 936 without a byte-order mark.
  EXPECT_EQ(tk::CleanupScriptTextOf("fso.DeleteFile(\"C:\\程序\\包.zip\")"), L"fso.DeleteFile(\"C:\\程序\\包.zip\")");
}

}  // namespace
