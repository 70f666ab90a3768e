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
#include "toolkit/base/version.h"
#include "toolkit/net/crypto.h"
#include "toolkit/net/signed_fetch.h"
#include "protocol/update_rules.h"
#include "protocol/update_site.h"

namespace app {
namespace {

struct CheckJob {
  std::string baseUrl;
  std::wstring runDirectory;
  bool startedByUpdater;
};

// The check's thread: leftovers first (deleting many files must not hold the window), then
// the fetches; the answer goes to the main window's thread, which owns the prompt. A staging
// folder an updater still holds (the one that started this program, until its window is
// up) is waited for on a thread of its own, so that the check does not wait with it.
DWORD WINAPI RunUpdateCheck(void* parameter) {
  std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(parameter));
  try {
    if (RemoveUpdateLeftovers(job->runDirectory, job->startedByUpdater)) StartRemovingHeldStaging(job->runDirectory);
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
  ULONGLONG deadline = GetTickCount64() + tk::UpdateFetchBoundMs();
  std::vector<std::string> keys = tk::UpdatePublicKeys();
  tk::SignedFile fetched = tk::FetchSignedFile(baseUrl + "date.txt", tk::SignedFileLabel("date.txt"), keys, deadline);
  std::string manifest = tk::BytesToText(fetched.bytes);
  UpdateOffer offer;
  // A server that is not the one it claims to be is worth telling; one that is down is not.
  if (const char* refusal = tk::ServerRefusal(fetched)) tk::AppendUpdateLog(UserFilesFolder(), refusal);
  if (manifest.empty()) return offer;
  offer.newVersion = ValueBetween(manifest, "/newversion=", "/");
  const std::string seen = tk::IniRead(ConfigFile(), kConfigSection, tk::kHighestSeenKey);
  tk::ManifestVerdict verdict = tk::JudgeManifest(offer.newVersion, ValueBetween(manifest, "/Expires=", "/"),
                                                  tk::ProgramFileVersion(), seen, tk::UtcNow());
  if (tk::IsRememberable(verdict)) {
    std::string higher = tk::HigherVersion(seen, offer.newVersion);
    if (higher != seen) offer.highestSeen = higher;
  }
  // Said once per check: a user kept on an old version can find out why.
  const char* why = nullptr;
  switch (verdict) {
    case tk::ManifestVerdict::Expired: why = "更新信息已过期，未提供更新"; break;
    case tk::ManifestVerdict::NoExpiry: why = "更新信息缺少有效期，未提供更新"; break;
    case tk::ManifestVerdict::OlderThanSeen: why = "更新信息比以前见过的旧（可能是旧的更新信息被重放），未提供更新"; break;
    case tk::ManifestVerdict::BadVersion: why = "更新信息中的版本号无效，未提供更新"; break;
    default: break;
  }
  if (why) tk::AppendUpdateLog(UserFilesFolder(), std::string(why) + "（" + offer.newVersion + "）");
  offer.announced = verdict == tk::ManifestVerdict::Offer;
  if (!offer.announced) return offer;
  std::string notes = tk::FetchSignedFile(baseUrl + "update.txt", tk::SignedFileLabel("update.txt"), keys, deadline).bytes;
  // Notes of another release are not shown beside this one.
  tk::Sha256 digest;
  digest.Add(notes.data(), notes.size());
  std::string announcedDigest = ValueBetween(manifest, "/Notes=", "/");
  for (char& c : announcedDigest) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (announcedDigest == digest.FinishHex()) {
    offer.notes = tk::BytesToText(notes);
  } else {
    tk::AppendUpdateLog(UserFilesFolder(), "更新说明与更新信息不符，未显示（" + offer.newVersion + "）");
  }
  return offer;
}

int AskAboutUpdate(const UpdateOffer& offer) {
  if (!offer.highestSeen.empty()) tk::IniWrite(ConfigFile(), kConfigSection, tk::kHighestSeenKey, offer.highestSeen);
  if (!offer.announced) return 0;
  // A release that was installed and did not start is not offered again.
  if (tk::IniRead(ConfigFile(), kConfigSection, tk::kFailedReleaseKey) == offer.newVersion) return 0;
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

void StartUpdateCheck(const std::string& baseUrl, const std::wstring& runDirectory, bool startedByUpdater) {
  auto* job = new CheckJob{baseUrl, runDirectory, startedByUpdater};
  tk::Handle thread(CreateThread(nullptr, 0, RunUpdateCheck, job, 0, nullptr));
  if (!thread) delete job;
}

void StartUpdater() {
  using Testing = BOOL (*)();
  auto testing = reinterpret_cast<Testing>(BindLibraryExport("\\bin\\update.dll", "Testing"));
  testing();
}

}  // namespace app
