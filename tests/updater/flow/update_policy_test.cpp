// What the updater accepts from a signed manifest, and what it says when it installs nothing.
#include <gtest/gtest.h>

#include "toolkit/base/version.h"
#include "updater/flow/update_messages.h"
#include "updater/flow/update_policy.h"

namespace updater {
namespace {

TEST(Versions, DottedNumbersComparedAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of CompareVersions(a, b)
  };
  const Case cases[] = {
      {"1.2", "1.1.0.0", 1},  {"1.1", "1.1.0.0", 0}, {"1.10", "1.9", 1}, {"1.0.9", "1.1", -1},
      {"2", "1.99.99", 1},    {"01.2", "1.2", 0},    {"1.1.0.1", "1.1", 1},
  };
  for (const Case& c : cases) {
    std::vector<unsigned long> a, b;
    ASSERT_TRUE(tk::ParseVersion(c.a, &a)) << c.a;
    ASSERT_TRUE(tk::ParseVersion(c.b, &b)) << c.b;
    int order = tk::CompareVersions(a, b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
  for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.2beta", "v1.2", " 1.2", "1.2 ", "1,2", "1.2.3.4.5.6.7.8.9",
                          "1234567890"}) {
    std::vector<unsigned long> v;
    EXPECT_FALSE(tk::ParseVersion(bad, &v)) << bad;
  }
}

TEST(PackagePlan, RefusalsInOrder) {
  const std::string folder = "http://127.0.0.1:18080/Software/Repliqo/sd/";
  const std::string sha(64, 'a');
  struct Case {
    const char* what;
    std::string newVersion, sha256, upurl;
    const char* refusal;  // "": accepted
    std::string url;      // when accepted
  };
  const Case cases[] = {
      {"relative", "1.2", sha, "dl/new/pkg.zip", "", folder + "dl/new/pkg.zip"},
      {"absolute on the server", "1.2", sha, "http://127.0.0.1:18080/x/pkg.zip", "", "http://127.0.0.1:18080/x/pkg.zip"},
      {"root-relative", "1.2", sha, "/x/pkg.zip", "", "http://127.0.0.1:18080/x/pkg.zip"},
      {"not newer", "1.1", sha, "pkg.zip", kNotNewerRefusal, ""},
      {"no version", "", sha, "pkg.zip", kBadVersionRefusal, ""},
      {"version before the digest", "1.0", "", "pkg.zip", kNotNewerRefusal, ""},
      {"no digest", "1.2", "", "pkg.zip", kNoDigestRefusal, ""},
      {"short digest", "1.2", sha.substr(1), "pkg.zip", kNoDigestRefusal, ""},
      {"no address", "1.2", sha, "", kBadNameRefusal, ""},
      {"name climbing out", "1.2", sha, "..\\..\\evil.zip", kBadNameRefusal, ""},
      {"stream name", "1.2", sha, "pkg.zip:stream", kBadNameRefusal, ""},
      {"other port", "1.2", sha, "http://127.0.0.1:18081/pkg.zip", kForeignAddressRefusal, ""},
      {"default port", "1.2", sha, "http://127.0.0.1/pkg.zip", kForeignAddressRefusal, ""},
      {"other host", "1.2", sha, "http://evil.example:18080/pkg.zip", kForeignAddressRefusal, ""},
      {"other scheme", "1.2", sha, "https://127.0.0.1:18080/pkg.zip", kForeignAddressRefusal, ""},
      {"network path", "1.2", sha, "//evil.example/pkg.zip", kForeignAddressRefusal, ""},
      {"user-info", "1.2", sha, "http://u@127.0.0.1:18080/pkg.zip", kForeignAddressRefusal, ""},
      {"user-info hiding the host", "1.2", sha, "http://127.0.0.1:18080@evil.example/pkg.zip", kForeignAddressRefusal, ""},
      {"at sign in a relative address", "1.2", sha, "dl@evil/pkg.zip", kForeignAddressRefusal, ""},
      {"other scheme entirely", "1.2", sha, "file://C:/pkg.zip", kForeignAddressRefusal, ""},
  };
  for (const Case& c : cases) {
    Manifest m;
    m.newVersion = c.newVersion;
    m.sha256 = c.sha256;
    m.packageUrl = c.upurl;
    PackagePlan plan = PlanPackage(m, folder, "1.1.0.0");
    EXPECT_EQ(plan.refusal, c.refusal) << c.what;
    if (!*c.refusal) {
      EXPECT_EQ(plan.url, c.url) << c.what;
      EXPECT_EQ(plan.name, "pkg.zip") << c.what;
      EXPECT_EQ(plan.sha256, sha) << c.what;
    }
  }
  // A program whose own version cannot be read takes no update.
  Manifest m;
  m.newVersion = "9.9";
  m.sha256 = sha;
  m.packageUrl = "pkg.zip";
  EXPECT_EQ(PlanPackage(m, folder, "").refusal, kNotNewerRefusal);
}

TEST(Messages, DownloadFailuresNameTheirReason) {
  const std::pair<int, const char*> cases[] = {
      {404, "没有更新包"}, {500, "服务器出错"}, {503, "服务器出错"}, {403, "拒绝"}, {12002, "30秒"},
      {12030, "连接中断"}, {12031, "连接中断"}, {112, "磁盘空间不足"}, {12029, "无法连接"}, {12156, "其他服务器"},
  };
  for (const auto& c : cases) {
    std::string text = DownloadFailureText(c.first);
    EXPECT_NE(text.find(c.second), std::string::npos) << c.first << ": " << text;
  }
  EXPECT_EQ(SkippedEntriesText({}), "");
  EXPECT_EQ(SkippedEntriesText({"../a.txt", "CON"}), "未安装不安全的文件：../a.txt、CON");
}

}  // namespace
}  // namespace updater
