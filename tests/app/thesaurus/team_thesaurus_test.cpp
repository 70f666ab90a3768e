// The team's shared thesaurus, checked as the program checks it: from the test HTTP server
// (first load, a 304, a change picked up, the server gone, a 30 MB answer refused) and from a
// file in another folder likewise; the last good copy kept through every failure.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/thesaurus/team_thesaurus.h"
#include "tests/support/http_fixture.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace {

// A fresh data folder for the copy, named after the test.
app::TeamCopy FreshCopy() {
  const std::string folder = std::string(".\\团队_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  tk::RemoveFolderTree(tk::WideFrom936(folder));
  CreateDirectoryA(folder.c_str(), nullptr);
  return app::TeamCopyIn(tk::WideFrom936(folder));
}

const std::string kV1 = "[价格]\r\n回答=团队价|:|包邮\r\n[售后]\r\n回答=七天\r\n";
const std::string kV2 = kV1 + "[新品]\r\n回答=下周到货\r\n";

// One check as the program runs it: the known validators, the check, the copy kept.
app::TeamCheck CheckAndKeep(const app::TeamCopy& copy, const std::string& address) {
  app::TeamCheck check = app::CheckTeamThesaurus(address, app::KnownValidators(copy, address));
  if (check.outcome == app::TeamOutcome::Updated) {
    EXPECT_TRUE(app::KeepTeamCopy(copy, address, check));
  }
  return check;
}

// The steps every source goes through; `change` and `remove` act on the source.
void Lifecycle(const std::string& address, const std::function<void(const std::string&)>& put,
               const std::function<void()>& remove, const std::function<size_t()>& conditionalAnswers) {
  const app::TeamCopy copy = FreshCopy();
  put(kV1);
  app::TeamCheck check = CheckAndKeep(copy, address);
  ASSERT_EQ(check.outcome, app::TeamOutcome::Updated) << check.failure;
  EXPECT_EQ(tk::ReadWholeFile(copy.copyPath), kV1);

  check = CheckAndKeep(copy, address);
  EXPECT_EQ(check.outcome, app::TeamOutcome::Unchanged);
  EXPECT_EQ(conditionalAnswers(), 1u);

  Sleep(1100);  // a later modification time, whatever the file system's resolution
  put(kV2);
  check = CheckAndKeep(copy, address);
  ASSERT_EQ(check.outcome, app::TeamOutcome::Updated);
  EXPECT_EQ(tk::ReadWholeFile(copy.copyPath), kV2);

  // Too large: refused before it is read, the copy kept.
  Sleep(1100);
  put(std::string(30u << 20, 'x'));
  check = CheckAndKeep(copy, address);
  EXPECT_EQ(check.outcome, app::TeamOutcome::Failed);
  EXPECT_EQ(check.failure, "文件超过 20 MB");
  EXPECT_EQ(tk::ReadWholeFile(copy.copyPath), kV2);

  // Gone: the copy kept, and the status line says so.
  remove();
  check = CheckAndKeep(copy, address);
  EXPECT_EQ(check.outcome, app::TeamOutcome::Failed);
  EXPECT_EQ(tk::ReadWholeFile(copy.copyPath), kV2);
  EXPECT_EQ(app::TeamStatusText(check, true, 3, "14:20"),
            "团队词库 14:20 检查失败（" + check.failure + "），仍使用上次的副本（3 个词条）");
}

TEST(TeamThesaurus, FromTheWebServer) {
  const std::string path = testhttp::Unique("/team/thesaurus.db");
  const std::string file = "team\\thesaurus.db";
  std::string address = testhttp::Url(path);
  Lifecycle(
      address, [&](const std::string& bytes) { ASSERT_TRUE(testhttp::PutFile(file, bytes)); },
      [&] { address = "http://127.0.0.1:1/team/thesaurus.db"; },  // nothing listens there
      [&] {
        size_t n = 0;
        for (const testhttp::LoggedRequest& r : testhttp::RequestsFor(path)) n += r.status == "304";
        return n;
      });
}

TEST(TeamThesaurus, FromAFileInAnotherFolder) {
  const std::string folder = ".\\共享文件夹";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path = folder + "\\团队词库.db";
  DeleteFileA(path.c_str());
  Lifecycle(
      path, [&](const std::string& bytes) { ASSERT_TRUE(tk::WriteWholeFile(tk::WideFrom936(path), bytes)); },
      [&] { ASSERT_TRUE(DeleteFileA(path.c_str())); }, [] { return size_t{1}; });
}

TEST(TeamThesaurus, RefusesWhatIsNoThesaurusAndTellsEachOutcome) {
  ASSERT_TRUE(testhttp::PutFile("team\\page.html", "<html><body>Not here</body></html>"));
  const app::TeamCopy copy = FreshCopy();
  app::TeamCheck check = CheckAndKeep(copy, testhttp::Url("/team/page.html"));
  EXPECT_EQ(check.outcome, app::TeamOutcome::Failed);
  EXPECT_EQ(check.failure, "不是词库文件");
  check = CheckAndKeep(copy, testhttp::Url("/status/404"));
  EXPECT_EQ(check.failure, "服务器返回 404");
  EXPECT_EQ(app::TeamStatusText(check, false, 0, "09:05"), "团队词库 09:05 检查失败（服务器返回 404）");
  EXPECT_FALSE(app::HoldsCopyOf(copy, testhttp::Url("/team/page.html"))) << "nothing kept";
  app::TeamCheck updated;
  updated.outcome = app::TeamOutcome::Updated;
  EXPECT_EQ(app::TeamStatusText(updated, true, 12, "10:00"), "团队词库：12 个词条，10:00 已更新");
  updated.outcome = app::TeamOutcome::Unchanged;
  EXPECT_EQ(app::TeamStatusText(updated, true, 12, "10:10"), "团队词库：12 个词条，10:10 检查无变化");
  // A copy from another address is not taken for this one's.
  EXPECT_TRUE(app::KnownValidators(copy, "http://elsewhere/t.db").etag.empty());
}

}  // namespace
