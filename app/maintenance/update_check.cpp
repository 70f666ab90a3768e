#include "app/maintenance/library_binding.h"
#include "app/maintenance/maintenance.h"
#include "app/maintenance/value_between.h"
#include "app/program/locations.h"
#include "app/program/main_window.h"
#include "app/program/program.h"
#include "toolkit/dialogs.h"
#include "toolkit/events.h"
#include "toolkit/files.h"
#include "toolkit/folders.h"
#include "toolkit/http.h"

namespace app {

namespace {
// The announced version the updater could not install for want of a writable program folder.
constexpr char kUnwritableUpdateKey[] = "UnwritableUpdate";
}  // namespace

int CheckForUpdate(const std::string& baseUrl) {
  std::string manifest = tk::BytesToText(tk::HttpGet(baseUrl + "date.txt"));
  std::string notes = tk::BytesToText(tk::HttpGet(baseUrl + "update.txt"));
  std::string oldVersion = ValueBetween(manifest, "/oldversion=", "/");
  std::string newVersion = ValueBetween(manifest, "/newversion=", "/");
  if (oldVersion == newVersion) return 0;
  // The updater cannot install into a program folder that cannot be written and says so; the
  // same version is then not offered again at every start (a refusal would end the program).
  const bool writable = tk::IsFolderWritable(ProgramFolder());
  if (!writable && tk::IniRead(ConfigFile(), kConfigSection, kUnwritableUpdateKey) == newVersion) return 0;
  int answer = tk::MessageBox("\r\n" + notes, 36, "当前有可更新版本，为了能更好的体验，请进行更新！", MainWindow().Handle());
  if (answer == tk::kYes) {
    if (!writable) tk::IniWrite(ConfigFile(), kConfigSection, kUnwritableUpdateKey, newVersion);
    return 1;
  }
  tk::EndProgram(0);
}

void StartUpdater() {
  using Testing = BOOL (*)();
  auto testing = reinterpret_cast<Testing>(BindLibraryExport("\\bin\\update.dll", "Testing"));
  testing();
}

}  // namespace app
