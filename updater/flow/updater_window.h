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

}  // namespace updater
