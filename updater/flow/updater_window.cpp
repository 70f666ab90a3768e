#include "updater/flow/updater_window.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "toolkit/base/caught.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/ui/form.h"
#include "toolkit/base/handle.h"
#include "toolkit/net/signed_fetch.h"
#include "toolkit/base/text.h"
#include "protocol/update_files.h"
#include "protocol/update_rules.h"
#include "protocol/update_site.h"
#include "toolkit/base/version.h"
#include "toolkit/ui/wait_pumped.h"
#include "updater/download/engine_binding.h"
#include "updater/flow/extract.h"
#include "updater/flow/manifest.h"
#include "updater/flow/progress.h"
#include "updater/flow/release_check.h"
#include "updater/flow/safe_forms.h"
#include "updater/flow/update_messages.h"
#include "updater/flow/update_policy.h"

namespace updater {

namespace {

using tk::Event;
using tk::Kind;

// What the updater learns on its way, shared by its handlers and its two worker threads.
// A worker reaches the window only through posted closures.
struct Update {
  tk::Form* form = nullptr;
  std::string packageName;
  std::wstring saveDirectory;
  std::string packageSha256;
  uint64_t unpackedBound = 0;
  std::string newVersion;  // the announced version the installed program must carry
  bool installing = false;  // GUI thread only: while true the window refuses to close
};

void ShowState(tk::Form& form, const std::string& suffix) { form.SetText(0, UpdaterBaseTitle() + suffix); }

// Posts a caption change from a worker.
void PostState(Update& update, std::string suffix) {
  update.form->Post([&update, suffix] { ShowState(*update.form, suffix); });
}

// Starts `entry` on a thread of its own (its handle is not kept).
bool StartWorker(LPTHREAD_START_ROUTINE entry, Update& update) {
  DWORD id = 0;
  tk::Handle thread(CreateThread(nullptr, 0, entry, &update, 0, &id));
  return static_cast<bool>(thread);
}

// Why nothing is downloaded when the manifest did not come signed.
std::string RefusalOf(const tk::SignedFile& fetched) {
  switch (fetched.failure) {
    case tk::SignedFetchFailure::NoKey: return kNoKeyRefusal;
    case tk::SignedFetchFailure::BadSignature: return kUnsignedRefusal;
    default: return kUnreachableRefusal;
  }
}

// The caption's refusal for a manifest the rules do not offer; empty when they do.
std::string VerdictRefusal(tk::ManifestVerdict verdict) {
  switch (verdict) {
    case tk::ManifestVerdict::Offer: return {};
    case tk::ManifestVerdict::BadVersion: return kBadVersionRefusal;
    case tk::ManifestVerdict::NoExpiry: return kNoExpiryRefusal;
    case tk::ManifestVerdict::Expired: return kExpiredRefusal;
    case tk::ManifestVerdict::OlderThanSeen: return kOlderThanSeenRefusal;
    case tk::ManifestVerdict::NotNewer: return kNotNewerRefusal;
  }
  return kBadVersionRefusal;
}

// Download thread: the manifest, then the package download through the engine.
DWORD WINAPI RunUpdate(void* parameter) {
  try {
    Update& update = *static_cast<Update*>(parameter);
    tk::Form& form = *update.form;
    // Nothing of an unsigned manifest is shown or opened.
    tk::SignedFile fetched = tk::FetchSignedFile(tk::UpdateFolderUrl() + "date.txt", tk::SignedFileLabel("date.txt"),
                                                 tk::UpdatePublicKeys(), GetTickCount64() + tk::UpdateFetchBoundMs());
    if (!fetched.ok()) {
      PostState(update, RefusalOf(fetched));
      return 0;
    }
    Manifest manifest = ReadManifest(fetched.bytes);
    form.Post([&form, oldVersion = manifest.oldVersion, newVersion = manifest.newVersion] {
      form.SetText(kCurrentVersionLabel, "当前版本：" + oldVersion);
      form.SetText(kLatestVersionLabel, "最新版本：" + newVersion);
    });
    // The program applied the same rules before it asked; a manifest that changed since (or
    // a stale one a server swapped in) is refused here too, and nothing of it is acted on.
    const std::wstring runDirectory = tk::RunDirectory();
    std::string refusal = VerdictRefusal(tk::JudgeManifest(
        manifest.newVersion, manifest.expires, tk::ProgramFileVersion(),
        tk::IniRead(runDirectory + L"\\config.ini", "系统配置", tk::kHighestSeenKey), tk::UtcNow()));
    if (!refusal.empty()) {
      tk::AppendUpdateLog(runDirectory, "更新器：" + refusal.substr(3, refusal.size() - 5) + "（" +
                                            manifest.newVersion + "）");
      PostState(update, refusal);
      return 0;
    }
    if (manifest.popup == "yes") {
      // Only a web address is opened: any other text could start a program.
      std::string address = WebAddressToOpen(manifest.url);
      if (!address.empty())
        form.PostAndWait([address] { tk::ShellOpen(tk::WideFrom936(address)); });
    }
    // The notice holds this thread only, never the program's windows: no owner, and not task
    // modal, which on the GUI thread would disable them.
    if (!manifest.notice.empty())
      form.PostAndWait([notice = manifest.notice] {
        MessageBoxW(nullptr, tk::WideFrom936(notice).c_str(), tk::WideFrom936("公告").c_str(), MB_OK);
      });

    // The package is installed over the program folder: where that cannot be written (an
    // installation under Program Files run by a standard user) say so before downloading.
    if (!tk::IsFolderWritable(tk::RunDirectory())) {
      form.Post([&form] {
        ShowState(form, kUnwritableRefusal);
        form.SetText(kFooterLabel, kUnwritableNotice);
      });
      return 0;
    }
    upd::EngineInit();
    PackagePlan plan = PlanPackage(manifest, tk::UpdateFolderUrl(), tk::ProgramFileVersion());
    if (!plan.refusal.empty()) {
      PostState(update, plan.refusal);
      return 0;
    }
    // Downloaded under a name of its own in a hidden folder: never over a file of the
    // program folder, whatever the address's last segment says.
    update.saveDirectory = runDirectory + L"\\" + tk::kDownloadFolderWide;
    CreateDirectoryW(update.saveDirectory.c_str(), nullptr);
    SetFileAttributesW(update.saveDirectory.c_str(), FILE_ATTRIBUTE_HIDDEN);
    update.packageName = tk::DownloadNameOf(plan.url);
    update.packageSha256 = plan.sha256;
    update.unpackedBound = plan.unpacked;
    update.newVersion = manifest.newVersion;
    if (!upd::StartPackageTask(plan.url, update.packageName, update.saveDirectory, static_cast<long long>(plan.size),
                               static_cast<int>(tk::DownloadDeadlineMs(tk::UpdateDownloadBound(), plan.size)))) {
      PostState(update, kEngineRefusal);
      return 0;
    }
    form.Post([&form] { form.SetTimerPeriod(kProgressTimer, 1000); });
  } catch (...) {
    tk::RecordCaught("updater download thread");
  }
  return 0;
}

// The end of a completed installation, on the GUI thread: the caption says so for a while,
// the clean-up script is handed to the shell, and the program ends.
void FinishInstallation(Update& update) {
  tk::Form& form = *update.form;
  form.SetProgress(kProgressBar, 100);
  form.SetText(0, "安装完成，即将结束");
  tk::WaitPumped(2000, 1, 0);
  std::wstring script = WriteCleanupScript(tk::RunDirectory() + L"\\",
                                           std::wstring(tk::kDownloadFolderWide) + L"\\" + tk::WideFrom936(update.packageName));
  if (!script.empty()) tk::ShellOpen(script);
  tk::WaitPumped(1000, 1, 0);
  ExitProcess(0);
}

// A release that did not start: its files are already taken back; the old program is started
// again, the user told, and this process ends.
void RestoreOldProgram(Update& update, const std::wstring& folder) {
  tk::Form& form = *update.form;
  ShowState(form, std::string(" [ ") + kRolledBack + " ]");
  form.SetText(kFooterLabel, kRolledBack);
  StartProgram(folder + L"\\Repliqo.exe", folder);
  MessageBoxW(form.Handle(), tk::WideFrom936(kRolledBack).c_str(), tk::WideFrom936("更新").c_str(),
              MB_OK | MB_ICONWARNING);
  ExitProcess(0);
}

// An installation that stopped short: the caption says why and the window may close again.
void PostInstallationFailed(Update& update, std::string suffix) {
  update.form->Post([&update, suffix] {
    ShowState(*update.form, suffix);
    update.installing = false;
  });
}

// Installation thread: a pause once the download is complete, the digest check, then the
// extraction, whose progress goes to the window as it advances.
DWORD WINAPI RunInstallation(void* parameter) {
  Update& update = *static_cast<Update*>(parameter);
  try {
    tk::Form& form = *update.form;
    Sleep(1000);
    form.Post([&form] { form.SetProgress(kProgressBar, 0); });
    std::wstring package = update.saveDirectory + L"\\" + tk::WideFrom936(update.packageName);
    if (!FileMatchesSha256(package, update.packageSha256)) {
      // Not the package the maker signed for: nothing of it stays in the program folder.
      tk::DeleteFileAt(package);
      PostInstallationFailed(update, kDamagedRefusal);
      return 0;
    }
    int shown = 0;
    auto progress = [&form, &shown](int percent) {
      if (percent == shown || percent >= 100) return;  // 100 comes with the end below
      shown = percent;
      form.Post([&form, percent] { form.SetProgress(kProgressBar, percent); });
    };
    ExtractResult result = ExtractPackage(package, tk::RunDirectory() + L"\\", progress, update.unpackedBound);
    if (!result.ok) {
      // A package that does not install is not kept: the next attempt fetches it again.
      tk::DeleteFileAt(package);
      PostInstallationFailed(update, " [ 安装失败：" + result.error + " ]");
      return 0;
    }
    // The new release must prove itself before the old binaries go: the announced version,
    // and a main window within the bound. Otherwise the old ones are put back and started.
    const std::wstring folder = tk::RunDirectory();
    ReleaseStart start = ProveNewRelease(folder + L"\\Repliqo.exe", folder, update.newVersion, kNewReleaseStartMs);
    if (start != ReleaseStart::Up) {
      TakeBack(result);
      tk::DeleteFileAt(package);
      // Not offered again at every start of the old program (a newer release is).
      tk::IniWrite(folder + L"\\config.ini", "系统配置", tk::kFailedReleaseKey, update.newVersion);
      tk::AppendUpdateLog(tk::RunDirectory(), std::string(kRolledBack) + "：" + ReleaseFailureText(start) + "（" +
                                                  update.newVersion + "）");
      form.Post([&update, folder] { RestoreOldProgram(update, folder); });
      return 0;
    }
    // Proved: what was replaced goes with the new release's start, on a worker of its own,
    // not in this process's last seconds.
    HandOver(result);
    if (!result.kept.empty()) {
      std::string names;
      for (const std::string& name : result.kept) names += (names.empty() ? "" : "、") + name;
      tk::AppendUpdateLog(tk::RunDirectory(), "更新已安装，保留了用户的文件：" + names);
    }
    form.Post([&update, skipped = SkippedEntriesText(result.skipped)] {
      if (!skipped.empty()) update.form->SetText(kFooterLabel, skipped);
      FinishInstallation(update);
    });
  } catch (...) {
    tk::RecordCaught("updater installation thread");
    try {
      update.form->Post([&update] { update.installing = false; });
    } catch (...) {
      tk::RecordCaught("updater installation thread");
    }
  }
  return 0;
}

void OnProgressTick(Update& update) {
  tk::Form& form = *update.form;
  if (!upd::EngineQueryTaskInfo(upd::taskHandle, upd::taskInfo.Address())) return;
  const upd::TaskInfoRecord& info = upd::taskInfo;
  TaskFigures figures;
  figures.stat = info.stat();
  figures.nSpeed = info.nSpeed();
  figures.fPercent = info.fPercent();
  figures.nTotalSize = info.nTotalSize();
  figures.nTotalDownload = info.nTotalDownload();
  figures.nDonationOrgin = info.nDonationOrgin();
  figures.nSrcTotal = info.nSrcTotal();
  figures.nSrcUsing = info.nSrcUsing();
  TickView view = ViewOfTick(figures);
  if (view.changeCaption) ShowState(form, view.captionSuffix);
  if (view.stopTimer) form.SetTimerPeriod(kProgressTimer, 0);
  if (view.stopTimer && !view.install) form.SetText(kFooterLabel, DownloadFailureText(info.fail_code()));
  if (view.install) {
    if (!update.installing) update.installing = StartWorker(RunInstallation, update);
    return;
  }
  form.SetText(kSpeedLabel, view.speedLabel);
  form.SetText(kPercentLabel, view.percentLabel);
  form.SetText(kSizeLabel, view.sizeLabel);
  form.SetText(kDownloadedLabel, view.downloadedLabel);
  form.SetText(kSourcesLabel, view.sourcesLabel);
  form.SetText(kP2pLabel, view.p2pLabel);
  form.SetProgress(kProgressBar, view.barPosition);
}

tk::Form& Window();

// A fatal engine error met on a worker shows its box on the window's thread. Only when the
// window is already gone does the box come from the worker itself, so that the reason the
// program ends is still told.
void ShowEngineErrorOnWindow(const std::string& message) {
  if (!Window().PostAndWait([message] { upd::ShowEngineErrorBox(message); })) upd::ShowEngineErrorBox(message);
}

tk::FormLayout WindowLayout(Update& update) {
  tk::FormLayout layout;
  layout.caption = UpdaterBaseTitle();
  layout.width = 466;
  layout.height = 242;
  layout.controls = {
      // Three labels side by side, each ending where the next begins: a label's box paints
      // its background, so one reaching into its neighbour would hide that one's first
      // characters.
      {kAddressGroup, Kind::GroupBox, "获取下载地址", 15, 14, 430, 50},
      {kCurrentVersionLabel, Kind::Label, "当前版本：Unknown", 11, 18, 136, 24, kAddressGroup},
      {kLatestVersionLabel, Kind::Label, "最新版本：Unknown", 147, 16, 136, 24, kAddressGroup},
      {kSizeLabel, Kind::Label, "文件大小：Unknown", 283, 16, 136, 24, kAddressGroup},
      {kFeedbackGroup, Kind::GroupBox, "信息回传", 15, 70, 430, 106},
      // The first row ends where the second begins.
      {kSpeedLabel, Kind::Label, "即时速度：", 27, 18, 120, 22, kFeedbackGroup},
      {kDownloadedLabel, Kind::Label, "已下载：", 154, 18, 120, 22, kFeedbackGroup},
      {kSourcesLabel, Kind::Label, "资源数：", 282, 18, 120, 22, kFeedbackGroup},
      {kPercentLabel, Kind::Label, "下载进度：", 27, 40, 120, 24, kFeedbackGroup},
      {kP2pLabel, Kind::Label, "P2P加速：", 154, 40, 120, 24, kFeedbackGroup},
      {kProgressBar, Kind::ProgressBar, "", 24, 72, 382, 16, kFeedbackGroup},
      {kFooterLabel, Kind::Label, "Vantrel软件有限公司自动更新器", 8, 187, 440, 24},
  };
  layout.events = {{kProgressTimer, Event::Tick, [&update](tk::Form&) { OnProgressTick(update); }}};
  layout.created = [&update](tk::Form&) {
    upd::SetFatalErrorBox(ShowEngineErrorOnWindow);
    StartWorker(RunUpdate, update);
  };
  // While the installation runs the program ends with it: closing the window would only
  // hide how far it got.
  layout.mayClose = [&update](tk::Form&) { return !update.installing; };
  return layout;
}

// Never destroyed: the process may end inside one of its handlers, and workers may still
// post to it.
tk::Form& Window() {
  static Update* update = [] {
    auto* made = new Update;
    made->form = new tk::Form(WindowLayout(*made));
    return made;
  }();
  return *update->form;
}

}  // namespace

BOOL OpenUpdaterWindow() { return Window().Load(nullptr, false) ? TRUE : FALSE; }

}  // namespace updater
