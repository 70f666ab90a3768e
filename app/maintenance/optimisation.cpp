#include <algorithm>

#include "app/maintenance/library_binding.h"
#include "app/maintenance/maintenance.h"
#include "app/program/main_window_ids.h"
#include "app/program/stored_settings.h"

namespace app {

namespace {

constexpr char kPlugin[] = "\\plugin\\Kestrum.dll";
constexpr char kExport[] = "cleanup";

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
  // Not stored: the menu shows what is stored, as the next start will.
  if (!StoreOptimization(checked != 1)) SetOptimisation(main, checked == 1 ? 1 : 0);
}

void ApplyOptimizationSetting(std::optional<bool> stored) {
  if (stored) SetOptimisation(MainWindow(), *stored ? 1 : 0);
}

void OptimisationTick(tk::Form& main) {
  using Cleanup = void (*)();
  static Cleanup cleanup = nullptr;
  if (!cleanup) {
    cleanup = reinterpret_cast<Cleanup>(FindLibraryExport(kPlugin, kExport));
    if (!cleanup) {
      // Off first, in the file too, so that neither a tick under the box nor the next start
      // meets the missing plug-in again; then the box. The program works on without trimming:
      // ending it would lose what the user has open (a raw edit, an entry being typed).
      SetOptimisation(main, 0);
      StoreOptimization(false);
      TellMissingExport(kPlugin, kExport);
      return;
    }
  }
  cleanup();
}

}  // namespace app
