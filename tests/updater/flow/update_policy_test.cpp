// What the updater accepts from a signed manifest, and what it says when it installs nothing.
#include <gtest/gtest.h>

#include "protocol/update_rules.h"
#include "protocol/update_site.h"
#include "toolkit/base/version.h"
#include "toolkit/net/http.h"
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
    m.size = "1234";
    m.unpacked = "5678";
    PackagePlan plan = PlanPackage(m, folder, "1.1.0.0");
    EXPECT_EQ(plan.refusal, c.refusal) << c.what;
    if (!*c.refusal) {
      EXPECT_EQ(plan.url, c.url) << c.what;
      EXPECT_EQ(plan.name, "pkg.zip") << c.what;
      EXPECT_EQ(plan.sha256, sha) << c.what;
      EXPECT_EQ(plan.size, 1234u) << c.what;
      EXPECT_EQ(plan.unpacked, 5678u) << c.what;
    }
  }
  // Both sizes are required, as plain decimal byte counts; a package of no bytes is none.
  const std::pair<const char*, const char*> sizes[] = {
      {"", "1"}, {"1", ""}, {"0", "1"}, {"-1", "1"}, {"1 ", "1"}, {"0x10", "1"}, {"1", "1e9"}, {"1234567890123456", "1"},
  };
  for (const auto& bad : sizes) {
    Manifest m;
    m.newVersion = "1.2";
    m.sha256 = sha;
    m.packageUrl = "pkg.zip";
    m.size = bad.first;
    m.unpacked = bad.second;
    EXPECT_EQ(PlanPackage(m, folder, "1.1.0.0").refusal, kNoSizeRefusal) << bad.first << " / " << bad.second;
  }
  // A program whose own version cannot be read takes no update.
  Manifest m;
  m.newVersion = "9.9";
  m.sha256 = sha;
  m.packageUrl = "pkg.zip";
  m.size = m.unpacked = "1";
  EXPECT_EQ(PlanPackage(m, folder, "").refusal, kNotNewerRefusal);
}

// The rules the program applies before it asks and the updater before it downloads.
TEST(ManifestRules, ExpiryMemoryAndOwnVersion) {
  ULONGLONG now = 0;
  ASSERT_TRUE(tk::ParseUtcTime("2027-06-15 12:00", &now));
  using V = tk::ManifestVerdict;
  struct Case {
    const char* newVersion;
    const char* expires;
    const char* seen;
    V verdict;
  };
  const Case cases[] = {
      {"1.2", "2027-06-15 12:01", "", V::Offer},
      {"1.2", "2027-06-15 12:01", "1.2", V::Offer},
      {"1.2", "2027-06-15 12:00", "", V::Expired},  // expired at that minute
      {"1.2", "2026-01-01 00:00", "", V::Expired},
      {"1.2", "", "", V::NoExpiry},
      {"1.2", "2027-6-15 12:00", "", V::NoExpiry},
      {"1.2", "2027-02-29 00:00", "", V::NoExpiry},  // no such day
      {"1.2", "2027-06-15 24:00", "", V::NoExpiry},
      {"1.2", "2027-06-15T12:30", "", V::NoExpiry},
      {"1.2", "2027-06-15 12:30 ", "", V::NoExpiry},
      {"1.2", "2028-01-01 00:00", "1.3", V::OlderThanSeen},
      {"1.1", "2028-01-01 00:00", "", V::NotNewer},     // the installed release's own manifest
      {"1.0.9", "2028-01-01 00:00", "", V::NotNewer},
      {"1.2beta", "2028-01-01 00:00", "", V::BadVersion},
      {"1.3", "2028-01-01 00:00", "junk", V::Offer},     // an unreadable memory remembers nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(tk::JudgeManifest(c.newVersion, c.expires, "1.1.0.0", c.seen, now), c.verdict)
        << c.newVersion << " until " << c.expires << " seen " << c.seen;
  // A program whose own version cannot be read is offered nothing.
  EXPECT_EQ(tk::JudgeManifest("9.9", "2028-01-01 00:00", "", "", now), V::NotNewer);
  EXPECT_EQ(tk::HigherVersion("1.3", "1.2.9"), "1.3");
  EXPECT_EQ(tk::HigherVersion("", "1.2"), "1.2");
  EXPECT_EQ(tk::HigherVersion("1.10", "1.9"), "1.10");
  EXPECT_TRUE(tk::IsRememberable(V::NotNewer));
  EXPECT_FALSE(tk::IsRememberable(V::Expired));
  EXPECT_FALSE(tk::IsRememberable(V::BadVersion));
}

TEST(ManifestRules, KeysAndBounds) {
  const std::string a(128, 'a'), b(128, 'b');
  EXPECT_EQ(tk::KeysOfSetting(""), std::vector<std::string>{});
  EXPECT_EQ(tk::KeysOfSetting(a), std::vector<std::string>{a});
  EXPECT_EQ(tk::KeysOfSetting(a + "," + b), (std::vector<std::string>{a, b}));
  EXPECT_EQ(tk::KeysOfSetting(a + "; " + b + ";"), (std::vector<std::string>{a, b}));
  EXPECT_EQ(tk::KeysOfSetting(a + "," + a + "," + a + "," + a + "," + b).size(), tk::kMaxUpdateKeys);
  // The product's download bound (this test links the shipped update site): two minutes,
  // then 4 KB/s, so a 1 MB package may take six minutes and a 3 GB one is cut off long
  // before the disk would fill at a drip.
  tk::DownloadBound product = tk::UpdateDownloadBound();
  EXPECT_EQ(product.baseMs, 120000u);
  EXPECT_EQ(product.minBytesPerSecond, 4096u);
  EXPECT_EQ(tk::DownloadDeadlineMs(product, 1 << 20), 120000u + 256000u);
  EXPECT_EQ(tk::DownloadDeadlineMs(product, 0), 120000u);
  EXPECT_EQ(tk::DownloadDeadlineMs(product, 1ull << 50), 0x7FFFFFFFu);
  // And the product's bounds of the update files' fetch and of each of its steps, which the
  // test builds shorten.
  EXPECT_EQ(tk::UpdateFetchBoundMs(), 15000u);
  EXPECT_EQ(tk::FetchStepTimeoutMs(), 5000u);
  // The user's own files, which an update brings only where there are none.
  for (const wchar_t* user : {L"config.ini", L"CONFIG.INI", L"bin\\config.ini", L"data\\Thesaurus.db", L"Data\\x\\y"})
    EXPECT_TRUE(tk::IsUserFileEntry(user));
  for (const wchar_t* program : {L"Repliqo.exe", L"bin\\update.dll", L"database.txt", L"res\\config.ini", L"dat\\x"})
    EXPECT_FALSE(tk::IsUserFileEntry(program));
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
