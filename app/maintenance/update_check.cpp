#include <windows.h>

#include <memory>

#include "app/maintenance/library_binding.h"
#include "app/maintenance/maintenance.h"
#include "app/maintenance/update_leftovers.h"
#include "app/maintenance/value_between.h"
#include "app/program/locations.h"
#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "toolkit/base/caught.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/handle.h"
#include "toolkit/net/signed_fetch.h"
#include "protocol/update_site.h"

namespace app {
namespace {

struct CheckJob {
  std::string baseUrl;
  std::string runDirectory;
};

// The check's thread: leftovers first (deleting many files must not hold the window), then
// the fetches; the answer goes to the main window's thread, which owns the prompt.
DWORD WINAPI RunUpdateCheck(void* parameter) {
  std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(parameter));
  try {
    RemoveUpdateLeftovers(job->runDirectory);
    UpdateOffer offer = FetchUpdateOffer(job->baseUrl);
    offer.programFolderWritable = tk::IsFolderWritable(job->runDirectory);
    MainWindow().Post([offer] {
      if (AskAboutUpdate(offer) == 1) StartUpdater();
    });
  } catch (...) {
    tk::RecordCaught("update check thread");
  }
  return 0;
}

}  // namespace

UpdateOffer FetchUpdateOffer(const std::string& baseUrl) {
  // Both files come signed or count as not fetched; together they take at most the bound.
  ULONGLONG deadline = GetTickCount64() + tk::kUpdateFetchBoundMs;
  std::string key = tk::UpdatePublicKey();
  std::string manifest = tk::BytesToText(tk::FetchSignedFile(baseUrl + "date.txt", key, deadline).bytes);
  std::string notes = tk::BytesToText(tk::FetchSignedFile(baseUrl + "update.txt", key, deadline).bytes);
  UpdateOffer offer;
  offer.newVersion = ValueBetween(manifest, "/newversion=", "/");
  offer.announced = ValueBetween(manifest, "/oldversion=", "/") != offer.newVersion;
  offer.notes = notes;
  return offer;
}

int AskAboutUpdate(const UpdateOffer& offer) {
  if (!offer.announced) return 0;
  // Not offered again at every start (a refusal would end the program each time).
  if (!offer.programFolderWritable &&
      StoredUnwritableUpdate() == offer.newVersion)
    return 0;
  int answer = tk::MessageBox("\r\n" + offer.notes, 36, "当前有可更新版本，为了能更好的体验，请进行更新！",
                              MainWindow().Handle());
  if (answer == tk::kYes) {
    if (!offer.programFolderWritable) StoreUnwritableUpdate(offer.newVersion);
    return 1;
  }
  tk::EndProgram(0);
}

void StartUpdateCheck(const std::string& baseUrl, const std::string& runDirectory) {
  auto* job = new CheckJob{baseUrl, runDirectory};
  tk::Handle thread(CreateThread(nullptr, 0, RunUpdateCheck, job, 0, nullptr));
  if (!thread) delete job;
}

void StartUpdater() {
  using Testing = BOOL (*)();
  auto testing = reinterpret_cast<Testing>(BindLibraryExport("\\bin\\update.dll", "Testing"));
  testing();
}

}  // namespace app
