#pragma once

namespace app {

// Ids of the settings window's controls.
enum SettingsWindowId : int {
  kSettingsModeLabel = 500, kSettingsManual, kSettingsAutomatic, kSettingsHotkeyLabel, kSettingsRule,
  kSettingsWindowLabel, kSettingsShowHide, kSettingsTeamRule, kSettingsTeamLabel, kSettingsTeamBox, kSettingsTeamHint,
};

}  // namespace app
