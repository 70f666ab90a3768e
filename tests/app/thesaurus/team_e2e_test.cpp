// The team's shared thesaurus on the main window, end to end: its entries after the personal
// ones and marked, their replies shown but the entries not deletable, the search over both,
// the status line, the copy kept when the source is gone, and the personal file untouched.
#include <gmock/gmock.h>

#include "app/program/main_window_ids.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/keyword_view.h"
#include "tests/support/http_fixture.h"
#include "tests/support/main_window_fixture.h"

namespace e2e {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

const std::string kPersonal = "[价格]\r\n回答=个人价\r\n[售后]\r\n回答=七天\r\n";
const std::string kTeam = "[价格]\r\n回答=团队价|:|包邮\r\n[发货]\r\n回答=当天发\r\n";
const std::string k价格 = "价格";
const Texts kRows = {"价格", "售后", k价格 + app::kTeamMark, std::string("发货") + app::kTeamMark};

class Team : public MainWindowTest {
protected:
  std::string Status() const { return drv::Text(Item(app::kTeamStatusLabel)); }
  // Waits for the first check's result in the status line.
  bool CheckedOnce() {
    return drv::WaitUntil([&] { return Status().find("正在") == std::string::npos && !Status().empty(); });
  }
};

TEST_F(Team, FromTheWebServerShownReadOnlyAfterThePersonalEntries) {
  const std::string path = testhttp::Unique("/team/e2e.db");
  ASSERT_TRUE(testhttp::PutFile("team\\e2e.db", kTeam));
  ASSERT_NO_FATAL_FAILURE(Start(kPersonal, "TeamThesaurus=" + testhttp::Url(path) + "\r\n"));
  ASSERT_TRUE(CheckedOnce());
  EXPECT_THAT(Status(), StartsWith("团队词库：2 个词条，"));
  EXPECT_THAT(Status(), EndsWith("已更新"));
  EXPECT_EQ(Keywords(), kRows);

  // A team entry: its replies can be sent, the entry cannot be deleted.
  ASSERT_NO_FATAL_FAILURE(Select(2));
  EXPECT_EQ(Replies(), (Texts{"团队价", "包邮"}));
  drv::MessageBoxInfo box = BoxAfterClick(app::kDeleteEntryButton);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, app::kTeamEntryReadOnly);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  ASSERT_TRUE(NoMessageBox());
  EXPECT_EQ(Keywords(), kRows);

  // The search goes over both, the personal entry first.
  ASSERT_TRUE(drv::SetText(Item(app::kSearchBox), "价"));
  ASSERT_TRUE(drv::Settle(main_));
  EXPECT_EQ(Keywords(), (Texts{"价格", k价格 + app::kTeamMark}));
  EXPECT_EQ(File(), kPersonal) << "the personal thesaurus is never written by it";
  EXPECT_EQ(File("data\\TeamThesaurus.db"), kTeam);

  // Started again: the copy at once, then a conditional request answered 304.
  app_.Kill();
  ASSERT_NO_FATAL_FAILURE(Start(kPersonal, "TeamThesaurus=" + testhttp::Url(path) + "\r\n"));
  EXPECT_EQ(Keywords(), kRows);
  ASSERT_TRUE(CheckedOnce());
  EXPECT_THAT(Status(), EndsWith("检查无变化"));
  const std::vector<testhttp::LoggedRequest> requests = testhttp::RequestsFor(path);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].status, "200");
  EXPECT_EQ(requests[1].status, "304");
}

TEST_F(Team, FromAFileWhoseLossKeepsTheLastCopy) {
  const std::string shared = drv::JoinPath(drv::WorkDir(), "共享\\团队词库.db");
  CreateDirectoryA(drv::JoinPath(drv::WorkDir(), "共享").c_str(), nullptr);
  ASSERT_TRUE(drv::WriteFileBytes(shared, kTeam));
  ASSERT_NO_FATAL_FAILURE(Start(kPersonal, "TeamThesaurus=" + shared + "\r\n"));
  ASSERT_TRUE(CheckedOnce());
  EXPECT_EQ(Keywords(), kRows);

  app_.Kill();
  ASSERT_TRUE(drv::RemovePath(shared));
  ASSERT_NO_FATAL_FAILURE(Start(kPersonal, "TeamThesaurus=" + shared + "\r\n"));
  ASSERT_TRUE(CheckedOnce());
  EXPECT_THAT(Status(), EndsWith("检查失败（找不到文件），仍使用上次的副本（2 个词条）"));
  EXPECT_EQ(Keywords(), kRows);
  EXPECT_TRUE(NoMessageBox()) << "a failed check says so in the status line only";
  EXPECT_EQ(File(), kPersonal);
}

TEST_F(Team, WithoutOneTheWindowIsAsAlways) {
  ASSERT_NO_FATAL_FAILURE(Start(kPersonal));
  EXPECT_EQ(Keywords(), (Texts{"价格", "售后"}));
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(drv::FileExists(install_.Path("data\\TeamThesaurus.db")));
}

}  // namespace
}  // namespace e2e
