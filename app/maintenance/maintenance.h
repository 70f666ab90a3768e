#pragma once
// Settings window, memory optimisation and the update check.
#include <optional>
#include <string>

#include "toolkit/ui/form.h"

namespace app {

void OpenSettings(tk::Form& main);         // menu "系统设置", modal
// The notification-area menu's "自动显隐": the stored choice turned over, stored and applied.
void ToggleAutoShowHide(tk::Form& main);
bool AutoShowHideStored();                 // as the menu shows it: on only when stored on
void ToggleOptimisation(tk::Form& main);   // menu "内存优化"
void OptimisationTick(tk::Form& main);     // optimisation timer
// Start-up: the stored value switches optimisation on or off; none changes nothing.
void ApplyOptimizationSetting(std::optional<bool> stored);

// What the update server announces: an update when the signed manifest's two versions
// differ, with the signed release notes (empty when they did not come signed).
struct UpdateOffer {
  bool announced = false;
  std::string newVersion;
  std::string notes;
  // The highest version seen announced in a valid manifest, to be remembered; empty: none.
  std::string highestSeen;
  // The updater cannot install into a program folder that cannot be written.
  bool programFolderWritable = true;
};
// Fetches date.txt and update.txt with their signatures from the base URL; any thread. A
// file that is not fetched, or not signed by the maker, reads as empty text. An update is
// announced only by a manifest that has not expired, announces a version newer than the
// program's own and not older than one seen before (tk::JudgeManifest); notes whose digest
// is not the manifest's "/Notes=" are not shown. What is not offered is said in the update
// log (tk::kUpdateLogName) beside config.ini.
UpdateOffer FetchUpdateOffer(const std::string& baseUrl);
// On the GUI thread: 1 when the user accepted the announced update, 0 when none is announced;
// ends the program when the user declines. An update the program folder cannot take is
// offered once per version: the updater then says why it installs nothing.
int AskAboutUpdate(const UpdateOffer& offer);
// At start-up: removes an earlier update's leftovers in the run directory and fetches the
// offer on a thread of its own; the main window asks about it once the answer is in. A start
// by the updater leaves that update's clean-up script and package (RemoveUpdateLeftovers).
void StartUpdateCheck(const std::string& baseUrl, const std::wstring& runDirectory, bool startedByUpdater);
// Starts the updater through the Testing export of bin\update.dll.
void StartUpdater();

}  // namespace app
