#include "updater/flow/progress.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "build_settings.h"

namespace updater {
namespace {

// Whole part toward zero, written as an integer of any size a double can hold.
std::string WholePart(double value) {
  if (!std::isfinite(value)) return "0";
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(value));
  return std::string(buf) == "-0" ? "0" : buf;
}

}  // namespace

std::string TwoDecimalForm(double value) {
  if (!std::isfinite(value)) return "0.00";
  double hundredths = std::fabs(value) * 100 + 1e-12;
  double whole = std::floor(hundredths);
  if (hundredths - whole >= 0.5) whole += 1;
  double rounded = std::copysign(whole / 100, value);
  if (whole == 0) rounded = 0;  // no "-0.00"

  char buf[512];
  std::string text;
  if (std::fabs(rounded) < 1e13) {
    std::snprintf(buf, sizeof buf, "%.13g", rounded);
    text = buf;
  } else {
    // Beyond 13 whole digits: the 13 leading digits, then zeros, never an exponent.
    std::snprintf(buf, sizeof buf, "%.12e", rounded);
    std::string s = buf;
    size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
      if (s[i] >= '0' && s[i] <= '9') digits += s[i];
    digits.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    text = (rounded < 0 ? "-" : "") + digits;
  }
  size_t point = text.find('.');
  if (point == std::string::npos) {
    text += ".00";
  } else {
    size_t decimals = text.size() - point - 1;
    if (decimals < 2) text.append(2 - decimals, '0');
  }
  return text;
}

std::string UpdaterBaseTitle() { return std::string(" Vantrel软件有限公司通用更新器 V1.0 - ") + REPLIQO_MAKER_DOMAIN; }

TickView ViewOfTick(const TaskFigures& f) {
  TickView v;
  struct StateCaption {
    int32_t stat;
    const char* suffix;
    bool stop;
  };
  static const StateCaption kStates[] = {
      {xl::kStateComplete, " [ 下载完毕 ]", true},   {xl::kStateDownloading, " [ 下载中 ]", false},
      {xl::kStatePaused, " [ 已暂停 ]", false},      {xl::kStateRequesting, " [ 发送请求 ]", false},
      {xl::kStateEnding, " [ 结束请求 ]", false},    {xl::kStateFailed, " [ 已取消 ]", true},
  };
  for (const StateCaption& s : kStates) {
    if (f.stat != s.stat) continue;
    v.changeCaption = true;
    v.captionSuffix = s.suffix;
    v.stopTimer = s.stop;
    v.install = s.stat == xl::kStateComplete;
    break;
  }
  const double mib = 1048576.0;
  double percent = static_cast<double>(f.fPercent) * 100;
  v.speedLabel = "即时速度：" + WholePart(static_cast<double>(f.nSpeed) / 1024) + "KB/S";
  v.percentLabel = "下载进度：" + TwoDecimalForm(percent) + "%";
  v.sizeLabel = "文件大小：" + TwoDecimalForm(static_cast<double>(f.nTotalSize) / mib) + "MB";
  v.downloadedLabel = "已下载：" + TwoDecimalForm(static_cast<double>(f.nTotalDownload) / mib) + "MB";
  v.sourcesLabel = "资源数：" + std::to_string(f.nSrcUsing) + "/" + std::to_string(f.nSrcTotal);
  v.p2pLabel = "P2P加速：" +
               TwoDecimalForm((static_cast<double>(f.nTotalDownload) - static_cast<double>(f.nDonationOrgin)) / mib) +
               "MB";
  double bar = std::isfinite(percent) ? std::trunc(percent) : 0;
  v.barPosition = bar < 0 ? 0 : bar > 100 ? 100 : static_cast<int>(bar);
  return v;
}

}  // namespace updater
