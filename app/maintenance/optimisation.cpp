#include <algorithm>

#include "app/maintenance/library_binding.h"
#include "app/maintenance/maintenance.h"
#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "toolkit/base/files.h"

namespace app {

namespace {

// The timer is asked for a 1 ms period, yet a walk over every process with a trim of each
// costs the whole desktop page faults: no more than one walk a second.
constexpr UINT kAskedPeriodMs = 1;
constexpr UINT kShortestTrimPeriodMs = 1000;

UINT TrimPeriod(UINT askedMs) { return askedMs == 0 ? 0 : std::max(askedMs, kShortestTrimPeriodMs); }

void SetOptimisation(tk::Form& main, int on) {
  main.SetMenuChecked(kMenuOptimisation, on);
  main.SetTimerPeriod(kOptimisationTimer, TrimPeriod(on ? kAskedPeriodMs : 0));
}

}  // namespace

void ToggleOptimisation(tk::Form& main) {
  int checked = main.MenuChecked(kMenuOptimisation);
  SetOptimisation(main, checked != 1 ? 1 : 0);
  tk::IniWrite(ConfigFile(), kConfigSection, "Optimization", checked == 1 ? "0" : "1");
}

void ApplyOptimizationSetting(const std::string& value) {
  if (value == "1") SetOptimisation(MainWindow(), 1);
  else if (value == "0") SetOptimisation(MainWindow(), 0);
}

void OptimisationTick(tk::Form&) {
  using Cleanup = void (*)();
  static Cleanup cleanup = nullptr;
  static bool binding = false;
  if (!cleanup) {
    // The timer keeps ticking under the error box of a failed binding: those ticks wait.
    if (binding) return;
    binding = true;
    cleanup = reinterpret_cast<Cleanup>(BindLibraryExport("\\plugin\\Kestrum.dll", "cleanup"));
    binding = false;
  }
  cleanup();
}

}  // namespace app
