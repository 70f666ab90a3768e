#pragma once
#include <windows.h>

namespace updater {

// Opens the updater window (no owner, not modal) and starts the download thread; returns
// once the window exists and its created handler has run.
BOOL OpenUpdaterWindow();

// Ids of the updater window's controls.
enum UpdaterWindowId : int {
  kAddressGroup = 600, kCurrentVersionLabel, kLatestVersionLabel, kSizeLabel, kFeedbackGroup, kSpeedLabel,
  kDownloadedLabel, kSourcesLabel, kPercentLabel, kP2pLabel, kProgressBar, kFooterLabel, kProgressTimer,
};

// What the window shows when the program folder cannot be written: the caption's state and
// the footer's explanation.
inline constexpr char kUnwritableCaption[] = " [ 程序文件夹不可写，未下载 ]";
inline constexpr char kUnwritableNotice[] = "程序文件夹不可写，无法安装更新：请以管理员身份运行后再更新。";

}  // namespace updater
