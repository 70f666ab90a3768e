#pragma once
// What one progress tick shows, computed from the task information record's figures.
#include <cstdint>
#include <string>

#include "protocol/task_states.h"

namespace updater {

// The value rounded half away from zero to two decimals (1e-12 added to the value times 100
// before the fraction is tested), at most 13 significant digits, no digit grouping, exactly
// two digits after the point: 0 -> "0.00", 1.5 -> "1.50".
std::string TwoDecimalForm(double value);

// The updater window's base caption: product title and the maker's web domain.
std::string UpdaterBaseTitle();

// The task information fields a tick reads, named and typed as in the record table.
struct TaskFigures {
  decltype(taskrec::TaskInfo::stat) stat = 0;
  decltype(taskrec::TaskInfo::nSpeed) nSpeed = 0;                  // bytes per second
  decltype(taskrec::TaskInfo::fPercent) fPercent = 0;              // 0..1
  decltype(taskrec::TaskInfo::nTotalSize) nTotalSize = 0;          // bytes
  decltype(taskrec::TaskInfo::nTotalDownload) nTotalDownload = 0;  // bytes
  decltype(taskrec::TaskInfo::nDonationOrgin) nDonationOrgin = 0;  // bytes from the origin source
  decltype(taskrec::TaskInfo::nSrcTotal) nSrcTotal = 0;
  decltype(taskrec::TaskInfo::nSrcUsing) nSrcUsing = 0;
};

struct TickView {
  bool changeCaption = false;  // false: the caption stays as it is
  std::string captionSuffix;   // appended to UpdaterBaseTitle() when changeCaption
  bool stopTimer = false;      // cancelled or complete
  bool install = false;        // complete: run the installation after caption and timer
  std::string speedLabel;      // "即时速度：…KB/S"
  std::string percentLabel;    // "下载进度：…%"
  std::string sizeLabel;       // "文件大小：…MB"
  std::string downloadedLabel; // "已下载：…MB"
  std::string sourcesLabel;    // "资源数：using/total"
  std::string p2pLabel;        // "P2P加速：…MB"
  int barPosition = 0;         // whole part of fPercent * 100, within 0..100
};

// States are tested in the order 4, 3, 2, 5, 6, 1; any other state leaves the caption alone.
TickView ViewOfTick(const TaskFigures& figures);

}  // namespace updater
