#include "app/maintenance/maintenance.h"

namespace app {

void OpenSettings(tk::Form&) {}
void ToggleOptimisation(tk::Form&) {}
void OptimisationTick(tk::Form&) {}
void ApplyOptimizationSetting(const std::string&) {}
int CheckForUpdate(const std::string&) { return 0; }
void StartUpdater() {}

}  // namespace app
