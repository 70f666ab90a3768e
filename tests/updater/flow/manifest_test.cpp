#include <gtest/gtest.h>

#include "tests/support/manifest_cases.h"
#include "updater/flow/manifest.h"

namespace {

using manifest_cases::kChain;
using manifest_cases::ValueCase;

TEST(ManifestValue, Rules) {
  const ValueCase cases[] = {
      {"chain old", kChain, "/oldversion=", "/", "1.0"},
      {"chain new", kChain, "/newversion=", "/", "1.1"},
      {"chain popup", kChain, "/Popup=", "/", "no"},
      {"chain url", kChain, "/Url=", "/", "none"},
      {"chain notice is empty", kChain, "/Notice=", "/", ""},
      {"chain package", kChain, "/Upurl=", "///", "dl/new/pkg.zip"},
      {"slash in url keeps the part before it", "/Popup=yes/Url=example.com/page/Notice=x/", "/Url=", "/", "example.com"},
      {"slash in notice ends it", "/Notice=第一句/第二句/", "/Notice=", "/", "第一句"},
      {"notice followed by a slash", "/Notice=/Upurl=a///", "/Notice=", "/", ""},
      {"package without three slashes", "/Upurl=dl/new/pkg.zip/", "/Upurl=", "///", ""},
      {"package at the end without terminator", "/Upurl=dl/new/pkg.zip", "/Upurl=", "///", ""},
      {"marker twice: first counts", "/newversion=2.0/newversion=3.0/", "/newversion=", "/", "2.0"},
      {"missing marker gives nothing", kChain, "/Sha256=", "/", ""},
      {"missing marker in unrelated text", "abcdefghijklmnop/x/", "/oldversion=", "/", ""},
      {"empty text", "", "/oldversion=", "/", ""},
      {"case matters", "/OldVersion=9/oldversion=1/", "/oldversion=", "/", "1"},
      {"Chinese value", "/Notice=新版本已发布/", "/Notice=", "/", "新版本已发布"},
      // A lead byte followed by '/' is one character: no marker starts on its second byte.
      {"marker on a trail byte", "\x81/oldversion=7/", "/oldversion=", "/", ""},
      {"marker after the pair", "\x81/" "/oldversion=7/", "/oldversion=", "/", "7"},
      {"terminator on a trail byte", "/Notice=\x81/" "x/", "/Notice=", "/", "\x81/" "x"},
      {"double-byte characters around", "公告/Notice=你好/版本", "/Notice=", "/", "你好"},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(updater::ManifestValue(c.text, c.marker, c.terminator), c.expected) << c.what;
}

TEST(ReadManifest, ChainAndZeroByte) {
  std::string fetched = std::string(kChain) + "/Sha256=" + std::string(64, 'a') + "/";
  updater::Manifest m = updater::ReadManifest(fetched);
  EXPECT_EQ(m.oldVersion, "1.0");
  EXPECT_EQ(m.newVersion, "1.1");
  EXPECT_EQ(m.popup, "no");
  EXPECT_EQ(m.url, "none");
  EXPECT_EQ(m.notice, "");
  EXPECT_EQ(m.packageUrl, "dl/new/pkg.zip");
  EXPECT_EQ(m.sha256, std::string(64, 'a'));
  EXPECT_EQ(updater::PackageNameOf(m.packageUrl), "pkg.zip");

  // The text ends at the first zero byte.
  updater::Manifest cut = updater::ReadManifest(std::string("/oldversion=1.0/\0/newversion=2.0/", 33));
  EXPECT_EQ(cut.oldVersion, "1.0");
  EXPECT_EQ(cut.newVersion, "");

  updater::Manifest none = updater::ReadManifest("");
  EXPECT_EQ(none.oldVersion + none.newVersion + none.popup + none.url + none.notice + none.packageUrl, "");
}

TEST(PackageNameOf, PartAfterLastSlash) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://host/dl/new/pkg.zip", "pkg.zip"}, {"http://h/a/b/pkg.zip", "pkg.zip"}, {"pkg.zip", "pkg.zip"},
      {"dl/new/", ""}, {"http://h/dir/", ""}, {"", ""},
      {"http://host/更新包.zip", "更新包.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(updater::PackageNameOf(c.first), c.second) << c.first;
}

}  // namespace
