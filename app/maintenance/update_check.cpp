#include "app/maintenance/library_binding.h"
#include "app/maintenance/maintenance.h"
#include "app/maintenance/value_between.h"
#include "app/shell/main_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/events.h"
#include "toolkit/files.h"
#include "toolkit/signed_fetch.h"
#include "toolkit/update_key.h"

namespace app {

UpdateOffer FetchUpdateOffer(const std::string& baseUrl) {
  // Both files come signed or count as not fetched; together they take at most the bound.
  ULONGLONG deadline = GetTickCount64() + tk::kUpdateFetchBoundMs;
  std::string key = tk::UpdatePublicKey();
  std::string manifest = tk::BytesToText(tk::FetchSignedFile(baseUrl + "date.txt", key, deadline).bytes);
  std::string notes = tk::BytesToText(tk::FetchSignedFile(baseUrl + "update.txt", key, deadline).bytes);
  UpdateOffer offer;
  offer.announced = ValueBetween(manifest, "/oldversion=", "/") != ValueBetween(manifest, "/newversion=", "/");
  offer.notes = notes;
  return offer;
}

int AskAboutUpdate(const UpdateOffer& offer) {
  if (!offer.announced) return 0;
  int answer = tk::MessageBox("\r\n" + offer.notes, 36, "当前有可更新版本，为了能更好的体验，请进行更新！",
                              MainWindow().Handle());
  if (answer == tk::kYes) return 1;
  tk::EndProgram(0);
}

int CheckForUpdate(const std::string& baseUrl) { return AskAboutUpdate(FetchUpdateOffer(baseUrl)); }

void StartUpdater() {
  using Testing = BOOL (*)();
  auto testing = reinterpret_cast<Testing>(BindLibraryExport("\\bin\\update.dll", "Testing"));
  testing();
}

}  // namespace app
