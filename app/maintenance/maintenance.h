#pragma once
// Settings window, memory optimisation and the update check.
#include <string>

#include "toolkit/form.h"

namespace app {

void OpenSettings(tk::Form& main);         // menu "系统设置", modal
void ToggleOptimisation(tk::Form& main);   // menu "内存优化"
void OptimisationTick(tk::Form& main);     // optimisation timer
// Start-up: "1" switches optimisation on, "0" off, anything else changes nothing.
void ApplyOptimizationSetting(const std::string& value);

// 1 when the user accepted an announced update, 0 when none is announced; ends the program
// when the user declines.
int CheckForUpdate(const std::string& baseUrl);
// Starts the updater through the Testing export of bin\update.dll.
void StartUpdater();

}  // namespace app
