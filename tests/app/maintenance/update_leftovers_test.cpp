// What the next start finds of an earlier update: the files its clean-up script names.
#include <gtest/gtest.h>

#include "app/maintenance/update_leftovers.h"
#include "updater/flow/safe_forms.h"

namespace {

TEST(Leftovers, TheCleanupScriptsFilesAreFoundAgain) {
  const std::string dir = "C:\\Program Files\\Repliqo\\";
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {
      {"pkg.zip", true},
      {"更新包 2.zip", true},
      {"..\\Repliqo.exe", false},    // not directly in the folder
      {"sub\\pkg.zip", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> files = app::FilesNamedByCleanupScript(updater::CleanupScriptText(dir, c.name), dir);
    EXPECT_EQ(files, c.found ? std::vector<std::string>{dir + c.name} : std::vector<std::string>{}) << c.name;
  }
  EXPECT_EQ(app::FilesNamedByCleanupScript(updater::CleanupScriptText("D:\\other\\", "pkg.zip"), dir), std::vector<std::string>{});
}

}  // namespace
