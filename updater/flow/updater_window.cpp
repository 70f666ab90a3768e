#include "updater/flow/updater_window.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "app/delivery/wait_pumped.h"
#include "toolkit/files.h"
#include "toolkit/folders.h"
#include "toolkit/form.h"
#include "toolkit/handle.h"
#include "toolkit/http.h"
#include "updater/download/engine_binding.h"
#include "updater/flow/extract.h"
#include "updater/flow/manifest.h"
#include "updater/flow/progress.h"
#include "updater/flow/safe_forms.h"
#include "updater/flow/server_address.h"

namespace updater {

namespace {

using tk::Event;
using tk::Kind;

// Program-wide texts of the updater, set by the download thread.
std::string packageUrl;
std::string packageName;
std::string saveDirectory;
std::string packageSha256;

void ShowState(tk::Form& form, const std::string& suffix) { form.SetText(0, UpdaterBaseTitle() + suffix); }

tk::Form& Window();

// Download thread: the manifest, then the package download through the engine.
DWORD WINAPI RunUpdate(void*) {
  try {
    tk::Form& form = Window();
    Manifest manifest = ReadManifest(tk::HttpGet(UpdateBaseUrl() + "date.txt"));
    form.SetText(kCurrentVersionLabel, "当前版本：" + manifest.oldVersion);
    form.SetText(kLatestVersionLabel, "最新版本：" + manifest.newVersion);
    if (manifest.popup == "yes") {
      // Only a web address is opened: any other text could start a program.
      std::string address = WebAddressToOpen(manifest.url);
      if (!address.empty()) ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    if (!manifest.notice.empty()) MessageBoxA(nullptr, manifest.notice.c_str(), "公告", MB_OK | MB_TASKMODAL);

    // The package is installed over the program folder: where that cannot be written (an
    // installation under Program Files run by a standard user) say so before downloading.
    if (!tk::IsFolderWritable(tk::RunDirectory())) {
      ShowState(form, kUnwritableCaption);
      form.SetText(kFooterLabel, kUnwritableNotice);
      return 0;
    }
    upd::EngineInit();
    packageUrl = manifest.packageUrl;
    saveDirectory = tk::RunDirectory();
    packageName = PackageNameOf(packageUrl);
    packageSha256 = IsSha256Text(manifest.sha256) ? manifest.sha256 : std::string();
    if (!IsPlainFileName(packageName)) {
      ShowState(form, " [ 更新包地址无效，未下载 ]");
      return 0;
    }
    upd::StartPackageTask(packageUrl, packageName, saveDirectory);
    form.SetTimerPeriod(kProgressTimer, 1000);
  } catch (...) {
  }
  return 0;
}

void OnExtractionProgress(int percent) {
  tk::Form& form = Window();
  form.SetProgress(kProgressBar, percent);
  if (form.Progress(kProgressBar) != 100) return;
  form.SetText(0, "安装完成，即将结束");
  app::WaitPumped(2000, 1, 0);
  std::string directory = tk::RunDirectory() + "\\";
  std::string script = WriteCleanupScript(directory, packageName);
  if (!script.empty()) ShellExecuteA(nullptr, "open", script.c_str(), nullptr, "", SW_SHOWNORMAL);
  app::WaitPumped(1000, 1, 0);
  ExitProcess(0);
}

void Install(tk::Form& form) {
  Sleep(1000);
  form.SetProgress(kProgressBar, 0);
  std::string package = saveDirectory + "\\" + packageName;
  if (!packageSha256.empty() && !FileMatchesSha256(package, packageSha256)) {
    ShowState(form, " [ 更新包已损坏，未安装 ]");
    return;
  }
  ExtractResult result = ExtractPackage(package, saveDirectory + "\\", OnExtractionProgress);
  if (!result.ok) ShowState(form, " [ 安装失败：" + result.error + " ]");
}

void OnProgressTick(tk::Form& form) {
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
  if (view.install) {
    Install(form);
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

void OnCreated(tk::Form&) {
  DWORD id = 0;
  tk::Handle thread(CreateThread(nullptr, 0, RunUpdate, nullptr, 0, &id));
}

tk::FormLayout WindowLayout() {
  tk::FormLayout layout;
  layout.caption = UpdaterBaseTitle();
  layout.width = 466;
  layout.height = 242;
  layout.controls = {
      {kAddressGroup, Kind::GroupBox, "获取下载地址", 15, 14, 430, 50},
      {kCurrentVersionLabel, Kind::Label, "当前版本：Unknown", 11, 18, 152, 24, kAddressGroup},
      {kLatestVersionLabel, Kind::Label, "最新版本：Unknown", 139, 16, 152, 24, kAddressGroup},
      {kSizeLabel, Kind::Label, "文件大小：Unknown", 267, 16, 152, 24, kAddressGroup},
      {kFeedbackGroup, Kind::GroupBox, "信息回传", 15, 70, 430, 106},
      {kSpeedLabel, Kind::Label, "即时速度：", 27, 18, 120, 24, kFeedbackGroup},
      {kDownloadedLabel, Kind::Label, "已下载：", 154, 18, 120, 24, kFeedbackGroup},
      {kSourcesLabel, Kind::Label, "资源数：", 282, 18, 120, 24, kFeedbackGroup},
      {kPercentLabel, Kind::Label, "下载进度：", 27, 40, 120, 24, kFeedbackGroup},
      {kP2pLabel, Kind::Label, "P2P加速：", 154, 40, 120, 24, kFeedbackGroup},
      {kProgressBar, Kind::ProgressBar, "", 24, 72, 382, 16, kFeedbackGroup},
      {kFooterLabel, Kind::Label, "Vantrel软件有限公司自动更新器", 8, 187, 440, 24},
  };
  layout.events = {{kProgressTimer, Event::Tick, OnProgressTick}};
  layout.created = OnCreated;
  return layout;
}

// Never destroyed: the process may end inside one of its handlers.
tk::Form& Window() {
  static tk::Form* form = new tk::Form(WindowLayout());
  return *form;
}

}  // namespace

BOOL OpenUpdaterWindow() { return Window().Load(nullptr, false) ? TRUE : FALSE; }

}  // namespace updater
