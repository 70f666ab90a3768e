#include <gtest/gtest.h>

#include <cmath>

#include "updater/flow/progress.h"

namespace {

using updater::TaskFigures;
using updater::TickView;
using updater::TwoDecimalForm;
using updater::ViewOfTick;

TEST(TwoDecimalForm, Table) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.00"},
      {1.5, "1.50"},
      {57, "57.00"},
      {0.1, "0.10"},
      {0.999, "1.00"},
      {0.005, "0.01"},    // half goes up
      {0.125, "0.13"},
      {2.675, "2.68"},    // 267.49999999999997 reaches the half only through the nudge
      {1.004999, "1.00"},
      {-0.005, "-0.01"},  // half away from zero
      {-1.5, "-1.50"},
      {-0.001, "0.00"},   // no negative zero
      {1234567.891, "1234567.89"},
      {12345678901.234, "12345678901.23"},
      {123456789012.34, "123456789012.30"},  // 13 significant digits at most
      {8796093022207.99, "8796093022208.00"},
      {1e15, "1000000000000000.00"},
      {1234567.0, "1234567.00"},  // no digit grouping
      {std::nan(""), "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TwoDecimalForm(c.first), c.second) << c.first;
}

TEST(ViewOfTick, CaptionAndTimerByState) {
  struct Case {
    int stat;
    bool changes;
    const char* suffix;
    bool stop, install;
  };
  const Case cases[] = {
      {4, true, " [ 下载完毕 ]", true, true},   {3, true, " [ 下载中 ]", false, false},
      {2, true, " [ 已暂停 ]", false, false},   {5, true, " [ 发送请求 ]", false, false},
      {6, true, " [ 结束请求 ]", false, false}, {1, true, " [ 已取消 ]", true, false},
      {0, false, "", false, false},            {7, false, "", false, false},
      {-1, false, "", false, false},
  };
  for (const Case& c : cases) {
    TaskFigures f;
    f.stat = c.stat;
    TickView v = ViewOfTick(f);
    EXPECT_EQ(v.changeCaption, c.changes) << c.stat;
    EXPECT_EQ(v.captionSuffix, c.suffix) << c.stat;
    EXPECT_EQ(v.stopTimer, c.stop) << c.stat;
    EXPECT_EQ(v.install, c.install) << c.stat;
  }
  EXPECT_EQ(updater::UpdaterBaseTitle().rfind(" Vantrel软件有限公司通用更新器 V1.0 - ", 0), 0u);
}

TEST(ViewOfTick, LabelsAndBar) {
  struct Case {
    const char* what;
    TaskFigures f;
    const char *speed, *percent, *size, *downloaded, *sources, *p2p;
    int bar;
  };
  const Case cases[] = {
      {"nothing yet", {}, "即时速度：0KB/S", "下载进度：0.00%", "文件大小：0.00MB", "已下载：0.00MB", "资源数：0/0",
       "P2P加速：0.00MB", 0},
      // The float nearest 0.57 lies just below it.
      {"float 0.57", {3, 1023, 0.57f, 3 * 1048576 / 2, 1048576, 0, 5, 2}, "即时速度：0KB/S", "下载进度：57.00%",
       "文件大小：1.50MB", "已下载：1.00MB", "资源数：2/5", "P2P加速：1.00MB", 56},
      {"speed whole part", {3, 1024 * 1500 + 1023, 0.5f, 1048576, 524288, 262144, 1, 1}, "即时速度：1500KB/S",
       "下载进度：50.00%", "文件大小：1.00MB", "已下载：0.50MB", "资源数：1/1", "P2P加速：0.25MB", 50},
      {"complete", {4, 0, 1.0f, 10485760, 10485760, 10485760, 3, 0}, "即时速度：0KB/S", "下载进度：100.00%",
       "文件大小：10.00MB", "已下载：10.00MB", "资源数：0/3", "P2P加速：0.00MB", 100},
      {"origin above download", {3, 0, 0.25f, 0, 0, 1048576, 0, 0}, "即时速度：0KB/S", "下载进度：25.00%",
       "文件大小：0.00MB", "已下载：0.00MB", "资源数：0/0", "P2P加速：-1.00MB", 25},
      {"large sizes", {3, 2147483647, 0.999f, 4398046511104LL, 5368709120LL, 0, 0, 0}, "即时速度：2097151KB/S",
       "下载进度：99.90%", "文件大小：4194304.00MB", "已下载：5120.00MB", "资源数：0/0", "P2P加速：5120.00MB", 99},
      {"negative speed cuts toward zero", {3, -1023, 0, 0, 0, 0, 0, 0}, "即时速度：0KB/S", "下载进度：0.00%",
       "文件大小：0.00MB", "已下载：0.00MB", "资源数：0/0", "P2P加速：0.00MB", 0},
  };
  for (const Case& c : cases) {
    TickView v = ViewOfTick(c.f);
    EXPECT_EQ(v.speedLabel, c.speed) << c.what;
    EXPECT_EQ(v.percentLabel, c.percent) << c.what;
    EXPECT_EQ(v.sizeLabel, c.size) << c.what;
    EXPECT_EQ(v.downloadedLabel, c.downloaded) << c.what;
    EXPECT_EQ(v.sourcesLabel, c.sources) << c.what;
    EXPECT_EQ(v.p2pLabel, c.p2p) << c.what;
    EXPECT_EQ(v.barPosition, c.bar) << c.what;
  }
}

}  // namespace
