// The update check of the main program and the updater, end to end: a test build of the
// program and of update.dll fetch from the local HTTP server, the real download engine
// fetches the package, and the installation unpacks it over a copy of the installed program.
// Web addresses and scripts the updater opens go to a logging stand-in registered in the
// test's Wine prefix, so no browser and no script host ever runs.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/update_files.h"
#include "tests/driver/driver.h"
#include "tests/support/http_fixture.h"
#include "tests/support/update_signing.h"
#include "tests/updater/e2e/update_fixture.h"
#include "tests/support/zip_builder.h"
#include "protocol/update_files.h"
#include "updater/download/engine_binding.h"
#include "updater/flow/safe_forms.h"
#include "updater/flow/update_messages.h"
#include "updater/flow/updater_window.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"
#include "toolkit/base/text.h"

namespace {

using namespace update_e2e;

// ---- The prompt ---------------------------------------------------------------------------

TEST(UpdatePrompt, DifferentVersionsAskAndNoEndsTheProgram) {
  const std::string notes = "1.1 版本更新内容：\r\n修复了词库保存的问题。";
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", "", PackageUrl("no/pkg.zip")}), notes);
  size_t requestsBefore = RequestedPaths("/" + Packages("no/")).size();
  Session run;
  drv::MessageBoxInfo box = run.StartToPrompt();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.title, kPromptTitle);
  EXPECT_EQ(box.text, "\r\n" + notes);
  EXPECT_TRUE(box.HasButton(IDYES));
  EXPECT_TRUE(box.HasButton(IDNO));
  EXPECT_EQ(box.buttons.size(), 2u);
  HWND main = run.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(box.owner, main);
  EXPECT_FALSE(drv::IsEnabled(main)) << "the main window can be used while the prompt is up";

  ASSERT_TRUE(drv::PressButton(box.box, IDNO));
  ASSERT_TRUE(run.app.WaitExit()) << "No did not end the program";
  EXPECT_EQ(run.app.ExitCode(), 0u);
  EXPECT_EQ(RequestedPaths("/" + Packages("no/")).size(), requestsBefore) << "a download started";
}

// Nothing is asked unless a signed manifest that has not expired announces a version newer
// than the program's own: a replayed manifest of the installed release never asks, and what
// was refused is said once in the update log.
TEST(UpdatePrompt, NoPromptWithoutAnAnnouncedUpdate) {
  auto manifest = [](std::string oldVersion, std::string newVersion, std::string expires = kFarExpiry) {
    ManifestFields m;
    m.oldVersion = oldVersion;
    m.newVersion = newVersion;
    m.sha256 = std::string(64, 'a');
    m.upurl = "x.zip";
    m.expires = expires;
    return ManifestText(m);
  };
  struct Case {
    const char* what;
    Server server;
    std::string manifest;         // empty: no manifest on the server (404)
    void (*tamper)() = nullptr;   // changes the published files
    const char* logged = nullptr;  // a part of the update log's line
  };
  static std::string announced;
  announced = manifest("1.1", "1.2");
  const Case cases[] = {
      {"equal versions", Server::Local, manifest("1.1", "1.1")},
      // Last month's manifest served to the release it announced.
      {"the installed version announced", Server::Local, manifest("1.0", "1.1")},
      {"the installed version in four groups", Server::Local, manifest("1.0", "1.1.0.0")},
      {"an older version", Server::Local, manifest("1.0", "1.0.9")},
      {"no version number", Server::Local, manifest("1.1", "1.2beta"), nullptr, "版本号无效"},
      {"expired", Server::Local, manifest("1.1", "1.2", "2020-01-01 00:00"), nullptr, "已过期"},
      {"without expiry", Server::Local, manifest("1.1", "1.2", ""), nullptr, "缺少有效期"},
      {"expiry not a date", Server::Local, manifest("1.1", "1.2", "2099-02-30 00:00"), nullptr, "缺少有效期"},
      {"manifest missing", Server::Local, ""},
      {"server unreachable", Server::Closed, ""},
      // An update announced without a valid signature is no update.
      {"signature missing", Server::Local, announced, [] { DeleteFileA(ServerFile("date.txt.sig").c_str()); }},
      {"signature of another text", Server::Local, announced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFile("date.txt", "/newversion=9.9/"))); }},
      {"signature of the bytes alone", Server::Local, announced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::Sign(announced))); }},
      {"signed by a key not built in", Server::Local, announced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFileWithKeyNotBuiltIn("date.txt", announced))); }},
      {"manifest changed after signing", Server::Local, announced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt"), "/oldversion=1.1/newversion=1.3/Upurl=x.zip///")); }},
      {"build without a key", Server::NoKey, announced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.manifest.empty())
      Publish(c.manifest, "说明");
    else
      Unpublish();
    if (c.tamper) c.tamper();
    size_t manifestBefore = ManifestRequests();
    Session run(c.server);
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.app.Start(run.install));
    HWND main = run.app.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
    ASSERT_NE(main, nullptr) << "no main window";
    if (c.server == Server::Local) {
      EXPECT_TRUE(drv::WaitUntil([&] { return ManifestRequests() > manifestBefore; })) << "the manifest was not fetched";
    }
    Sleep(1000);
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_FALSE(run.app.FindMessageBox()) << "a prompt appeared";
    EXPECT_TRUE(drv::IsEnabled(main));
    EXPECT_EQ(run.app.Find(drv::Match().Prefix(kBaseTitle)), nullptr);
    EXPECT_TRUE(run.app.Running());
    const std::string log = UpdateLog(run.install);
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_EQ(log.find("\n"), log.size() - 1) << "said more than once: " << log;
    }
  }
}

// The highest version a valid manifest announced is remembered: an older signed manifest
// served afterwards (a mirror that went back, an attacker replaying it) is not offered, and
// the log says why.
TEST(UpdatePrompt, OlderManifestAfterANewerOneIsNotOffered) {
  Publish(ManifestText({"1.1", "1.3", "no", "none", "", std::string(64, 'a'), "x.zip"}), "说明");
  Session run;
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(run.install.IniRead("config.ini", "系统配置", "HighestAnnouncedVersion"), "1.3");
  ASSERT_TRUE(drv::PressButton(prompt.box, IDNO));
  ASSERT_TRUE(run.app.WaitExit());

  Publish(ManifestText({"1.1", "1.2", "no", "none", "", std::string(64, 'a'), "x.zip"}), "说明");
  size_t manifestBefore = ManifestRequests();
  drv::App again;
  ASSERT_TRUE(again.Start(run.install));
  HWND main = again.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(drv::WaitUntil([&] { return ManifestRequests() > manifestBefore; }));
  Sleep(1000);
  ASSERT_TRUE(drv::Settle(main));
  EXPECT_FALSE(again.FindMessageBox()) << "the older manifest was offered";
  EXPECT_NE(UpdateLog(run.install).find("比以前见过的旧"), std::string::npos) << UpdateLog(run.install);
  EXPECT_EQ(run.install.IniRead("config.ini", "系统配置", "HighestAnnouncedVersion"), "1.3");
  again.Kill();
}

// Notes whose digest is not the manifest's are another release's: the prompt shows none.
TEST(UpdatePrompt, NotesOfAnotherReleaseAreNotShown) {
  std::string manifest = ManifestText({"1.1", "1.2", "no", "none", "", std::string(64, 'a'), "x.zip"});
  manifest.insert(manifest.find("/Upurl=") + 1, "Notes=" + Sha256Of("1.2 的说明") + "/");
  Publish(manifest, "1.0 的说明：早已修复的问题");
  Session run;
  drv::MessageBoxInfo box = run.StartToPrompt();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, "\r\n");
  EXPECT_NE(UpdateLog(run.install).find("更新说明与更新信息不符"), std::string::npos);
  ASSERT_TRUE(drv::PressButton(box.box, IDNO));
  ASSERT_TRUE(run.app.WaitExit());
}

TEST(UpdatePrompt, YesWithoutTheUpdaterLibraryEndsWithMinusOne) {
  struct Case {
    const char* what;
    void (*prepare)(drv::Installation&);
  };
  const Case cases[] = {
      {"library missing", [](drv::Installation& in) { ASSERT_TRUE(in.Remove("bin\\update.dll")); }},
      {"export missing",  // a library of ours without that export
       [](drv::Installation& in) {
         ASSERT_TRUE(CopyFileA(in.Path("xldl.dll").c_str(), in.Path("bin\\update.dll").c_str(), FALSE));
       }},
  };
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", "", PackageUrl("nolib/pkg.zip")}), "说明");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session run;
    c.prepare(run.install);
    drv::MessageBoxInfo prompt = run.StartToPrompt();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
    drv::MessageBoxInfo error = run.app.WaitMessageBox();
    ASSERT_TRUE(error) << "no error box";
    EXPECT_EQ(error.title, "错误");
    EXPECT_EQ(error.text, "无法找到指定DLL库文件“\\bin\\update.dll”中的输出命令“Testing”");
    ASSERT_TRUE(drv::PressButton(error.box, IDOK));
    ASSERT_TRUE(run.app.WaitExit());
    EXPECT_EQ(run.app.ExitCode(), static_cast<DWORD>(-1));
  }
}

// ---- The updater ------------------------------------------------------------------------

// The whole road: prompt, updater window, notice, a download slow enough to be watched, the
// installation over the program folder, the clean-up script and the end of the process.
TEST(Updater, DownloadsInstallsOverTheProgramAndEnds) {
  const std::string padding = testhttp::Pattern(230000, 7);
  const std::vector<ZipEntry> entries = {
      {"added/deep/new.txt", "new file"},
      {"added/empty/", ""},
      {"kept.txt", "kept, second edition"},
      {"res/cursor.cur", "cursor, second edition"},
      {"padding.bin", padding},
      {"Repliqo.exe", NewRelease()},
  };
  const std::string package = PackageBytes(entries);
  ASSERT_FALSE(package.empty());
  char megabytes[32];
  snprintf(megabytes, sizeof megabytes, "%.2f", package.size() / 1048576.0);
  ASSERT_TRUE(testhttp::PutFile(Packages("main/pkg.zip"), package));
  const std::string notice = "更新期间请勿关闭程序";
  // Several seconds of download, so that several ticks see it running.
  Publish(ManifestText({"1.1", "1.2", "no", "none", notice, Sha256Of(package),
                        testhttp::Url("/slow/131072/" + Packages("main/pkg.zip"))}),
          "说明");

  size_t requestsBefore = RequestedPaths("/" + Packages("main/")).size();
  Session run;
  ASSERT_TRUE(run.install.Write("kept.txt", "kept, first edition"));
  ASSERT_TRUE(SetFileAttributesA(run.install.Path("kept.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  HWND updater = run.AcceptUpdate();
  ASSERT_NE(updater, nullptr);
  HWND main = run.MainWindow();
  EXPECT_EQ(drv::Owner(updater), nullptr);
  EXPECT_TRUE(drv::IsEnabled(main)) << "the updater window is modal";

  // The notice holds only the download thread: the window answers, nothing is fetched yet.
  drv::MessageBoxInfo box = run.app.WaitMessageBox();
  ASSERT_TRUE(box) << "no notice";
  EXPECT_EQ(box.title, "公告");
  EXPECT_EQ(box.text, notice);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(GetWindowThreadProcessId(box.box, nullptr), GetWindowThreadProcessId(updater, nullptr))
      << "the download thread showed the notice itself";
  EXPECT_TRUE(drv::Settle(updater));
  EXPECT_TRUE(drv::WaitUntil(
      [&] { return drv::Text(drv::Control(updater, updater::kLatestVersionLabel)) == "最新版本：1.2"; }));
  EXPECT_EQ(drv::Text(drv::Control(updater, updater::kCurrentVersionLabel)), "当前版本：1.1");
  EXPECT_EQ(drv::Text(updater), kBaseTitle);
  EXPECT_EQ(RequestedPaths("/" + Packages("main/")).size(), requestsBefore)
      << "the download started before the notice was closed";
  ASSERT_TRUE(drv::Answer(box.box, IDOK));

  Observation seen = Watch(run.app, updater);
  ASSERT_TRUE(seen.ended) << "the program did not end: " << UpdateLog(run.install);
  EXPECT_EQ(run.app.ExitCode(), 0u);

  // Captions: the states in order, and nothing that is not a state.
  const std::string base = kBaseTitle;
  std::vector<std::string> order = {base + kDownloading, base + kDownloaded, kInstalled};
  auto at = seen.captions.begin();
  for (const std::string& caption : order) {
    at = std::find(at, seen.captions.end(), caption);
    EXPECT_NE(at, seen.captions.end()) << "caption not seen in order: " << caption;
  }
  for (const std::string& caption : seen.captions) {
    bool known = caption == base || caption == kInstalled;
    for (const char* state : {kDownloading, kDownloaded, " [ 已暂停 ]", " [ 发送请求 ]", " [ 结束请求 ]"})
      known = known || caption == base + state;
    EXPECT_TRUE(known) << caption;
  }
  ASSERT_FALSE(seen.captions.empty());
  EXPECT_EQ(seen.captions.back(), kInstalled);

  // Figures: every label in its form; the package's size; progress that only grows and was
  // seen between its ends.
  bool sizeShown = false, midway = false;
  double last = -1;
  for (const std::string& text : seen.labels[updater::kSizeLabel]) {
    const std::string full = std::string("文件大小：") + megabytes + "MB";
    sizeShown = sizeShown || text == full;
    EXPECT_TRUE(text == "文件大小：Unknown" || text == "文件大小：0.00MB" || text == full) << text;
  }
  EXPECT_TRUE(sizeShown);
  for (const std::string& text : seen.labels[updater::kPercentLabel]) {
    double v = 0;
    if (text == "下载进度：") continue;
    ASSERT_TRUE(NumberIn(text, "下载进度：", "%", 2, v)) << text;
    EXPECT_GE(v, last) << text;
    EXPECT_LE(v, 100.0);
    midway = midway || (v > 0 && v < 100);
    last = v;
  }
  EXPECT_TRUE(midway) << "no tick showed the download under way";
  last = -1;
  for (const std::string& text : seen.labels[updater::kDownloadedLabel]) {
    double v = 0;
    if (text == "已下载：") continue;
    ASSERT_TRUE(NumberIn(text, "已下载：", "MB", 2, v)) << text;
    EXPECT_GE(v, last) << text;
    EXPECT_LE(v, std::atof(megabytes));
    last = v;
  }
  EXPECT_GT(last, 0.0) << "no tick showed downloaded bytes";
  for (const std::string& text : seen.labels[updater::kSpeedLabel]) {
    double v = 0;
    EXPECT_TRUE(text == "即时速度：" || NumberIn(text, "即时速度：", "KB/S", 0, v)) << text;
  }
  for (const std::string& text : seen.labels[updater::kP2pLabel]) {
    double v = 0;
    EXPECT_TRUE(text == "P2P加速：" || NumberIn(text, "P2P加速：", "MB", 2, v)) << text;
  }
  for (const std::string& text : seen.labels[updater::kSourcesLabel]) {
    size_t slash = text.find('/');
    double a = 0, b = 0;
    EXPECT_TRUE(text == "资源数：" || (slash != std::string::npos &&
                                      NumberIn(text.substr(0, slash), "资源数：", "", 0, a) &&
                                      NumberIn(text.substr(slash + 1), "", "", 0, b)))
        << text;
  }
  // The bar stands at the whole part of the percentage (the label rounds to two decimals).
  for (const Observation::BarSample& s : seen.bars) {
    double v = 0;
    if (!NumberIn(s.percentLabel, "下载进度：", "%", 2, v)) continue;
    EXPECT_GE(s.bar, static_cast<int>(v) - 1) << s.percentLabel;
    EXPECT_LE(s.bar, static_cast<int>(v)) << s.percentLabel;
  }

  // The package over the program folder: new folders, replaced and read-only files.
  const drv::Installation& in = run.install;
  EXPECT_EQ(in.Read("added\\deep\\new.txt"), "new file");
  EXPECT_TRUE(drv::IsFolder(in.Path("added\\empty")));
  EXPECT_EQ(in.Read("kept.txt"), "kept, second edition");
  EXPECT_EQ(in.Read("res\\cursor.cur"), "cursor, second edition");
  EXPECT_EQ(in.Read("padding.bin"), padding);
  EXPECT_EQ(in.Read("Repliqo.exe"), NewRelease());
  const std::string downloaded = Downloaded(testhttp::Url("/slow/131072/" + Packages("main/pkg.zip")));
  EXPECT_EQ(in.Read(downloaded), package) << "the package as downloaded";
  EXPECT_TRUE(IsHidden(in.Path(tk::kDownloadFolder)));

  // The clean-up script, hidden, handed to the shell.
  const std::string directory = in.Dir() + "\\";
  EXPECT_EQ(in.Read("tem.vbs"), CleanupScript(directory, downloaded));
  EXPECT_TRUE(IsHidden(in.Path("tem.vbs")));
  EXPECT_EQ(OpenedByShell(), std::vector<std::string>{"vbs " + directory + "tem.vbs"});
}

// A program folder whose name the system's code page cannot hold ("ñ" on a Korean system,
// Hangul on a Western one): the program reads its own version there (an empty one would be
// refused as not older), the engine saves the package there and the package is installed.
TEST(Updater, InstallsIntoAFolderOfAnyName) {
  const std::string package = PackageBytes(
      {{"kept.txt", "kept, second edition"}, {"added/new.txt", "new file"}, {"Repliqo.exe", NewRelease()}});
  ASSERT_FALSE(package.empty());
  ASSERT_TRUE(testhttp::PutFile(Packages("named/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("named/pkg.zip")}), "说明");
  Session run;
  ASSERT_TRUE(run.ok);
  const std::wstring folder = tk::WideFrom936(drv::WorkDir()) + L"\\Mu\u00F1oz \uD55C\uAE00 " +
                              std::to_wstring(GetTickCount()) + L"\\Repliqo";
  ASSERT_TRUE(tk::MakeFolders(folder));
  // The new release the updater starts there is ended with the test, however it ends.
  struct Ender {
    std::wstring folder;
    ~Ender() { EndProgramsIn(folder); }
  } ender{folder};
  ASSERT_TRUE(tk::CopyMissing(tk::WideFrom936(run.install.Dir()), folder));
  ASSERT_TRUE(tk::WriteWholeFile(folder + L"\\kept.txt", "kept, first edition"));
  drv::App app;
  ASSERT_TRUE(app.Start(folder + L"\\Repliqo.exe", folder));
  drv::MessageBoxInfo box = app.WaitMessageBox();
  ASSERT_TRUE(box) << "no update prompt";
  EXPECT_EQ(box.title, kPromptTitle);
  ASSERT_TRUE(drv::Answer(box.box, IDYES));
  HWND updater = app.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr) << "no updater window";
  Observation seen = Watch(app, updater);
  ASSERT_TRUE(seen.ended) << "the program did not end: " << (seen.captions.empty() ? "" : seen.captions.back());
  EXPECT_EQ(app.ExitCode(), 0u);
  ASSERT_FALSE(seen.captions.empty());
  EXPECT_EQ(seen.captions.back(), kInstalled);
  EXPECT_EQ(tk::ReadWholeFile(folder + L"\\kept.txt"), "kept, second edition");
  EXPECT_EQ(tk::ReadWholeFile(folder + L"\\added\\new.txt"), "new file");
  const std::wstring downloaded = tk::WideFrom936(Downloaded(PackageUrl("named/pkg.zip")));
  EXPECT_EQ(tk::ReadWholeFile(folder + L"\\" + downloaded), package) << "the package as the engine saved it";
  EXPECT_EQ(tk::ReadWholeFile(folder + L"\\tem.vbs"),
            tk::CleanupScriptBytes(updater::CleanupScriptText(folder + L"\\", downloaded)));
  EndProgramsIn(folder);
  tk::RemoveFolderTree(folder.substr(0, folder.rfind(L'\\')));
}

// The download thread loads the engine; the box that says it is missing comes from the
// window's thread, and the program ends once it is closed.
TEST(Updater, MissingEngineIsToldFromTheWindowThread) {
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", "", PackageUrl("noengine/pkg.zip")}), "说明");
  Session run;
  ASSERT_TRUE(run.install.Remove("xldl.dll"));
  HWND updater = run.AcceptUpdate();
  ASSERT_NE(updater, nullptr);
  const DWORD windowThread = GetWindowThreadProcessId(updater, nullptr);
  drv::MessageBoxInfo error = run.app.WaitMessageBox();
  ASSERT_TRUE(error) << "no error box";
  EXPECT_EQ(error.title, "Error");
  EXPECT_NE(error.text.find("xldl.dll"), std::string::npos) << error.text;
  EXPECT_EQ(GetWindowThreadProcessId(error.box, nullptr), windowThread) << "the download thread showed the box";
  EXPECT_TRUE(run.app.Running()) << "the program ended before the box was closed";
  ASSERT_TRUE(drv::PressButton(error.box, IDOK));
  ASSERT_TRUE(run.app.WaitExit());
  EXPECT_EQ(run.app.ExitCode(), upd::kEngineFatalExitCode);
}

TEST(Updater, UnsafePackageNameStartsNothing) {
  const std::string addresses[] = {
      "",                                       // no package address, so no name
      PackageUrl("unsafe/.."),                  // the parent folder
      PackageUrl("unsafe/..\\..\\evil.zip"),    // a name that climbs out of the program folder
      PackageUrl("unsafe/pkg.zip:stream"),      // an alternate data stream
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    Publish(ManifestText({"1.1", "1.2", "no", "none", "", std::string(64, 'a'), address}), "说明");
    size_t requestsBefore = RequestedPaths("/" + Packages("unsafe")).size();
    Session run;
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + updater::kBadNameRefusal, drv::kTimeout));
    ASSERT_TRUE(drv::Settle(updater));
    EXPECT_EQ(RequestedPaths("/" + Packages("unsafe")).size(), requestsBefore) << "a download started";
    EXPECT_EQ(drv::Text(updater), std::string(kBaseTitle) + updater::kBadNameRefusal);
    EXPECT_TRUE(run.app.Running());
    EXPECT_FALSE(run.install.Exists("evil.zip"));
    EXPECT_FALSE(drv::FileExists(drv::JoinPath(run.install.Dir(), "..\\evil.zip")));
  }
}

// A program folder that cannot be written (Program Files for a standard user; here a
// read-only mount prepared by the fixture, with the test builds in it): the updater says so
// instead of downloading, and the same version is not offered again at the next start; a
// newer one is.
TEST(Updater, UnwritableProgramFolderIsToldAndNotOfferedAgain) {
  const std::string program = drv::EnvVar("REPLIQO_READONLY_PROGRAM");
  ASSERT_TRUE(drv::FileExists(drv::JoinPath(program, "bin\\update.dll"))) << program;
  const std::string probe = drv::JoinPath(program, "probe.tmp");
  if (drv::WriteFileBytes(probe, "x")) {
    drv::RemovePath(probe);
    GTEST_SKIP() << "the program folder could not be made read-only on this machine";
  }
  char appData[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
  const std::string perUser = drv::JoinPath(appData, "Repliqo");
  ASSERT_TRUE(drv::RemovePath(perUser));
  const std::string exe = drv::JoinPath(program, "Repliqo.exe");

  struct Start {
    const char* newVersion;
    bool offered;
  };
  for (const Start& s : {Start{"1.2", true}, Start{"1.2", false}, Start{"1.3", true}}) {
    SCOPED_TRACE(std::string("announced ") + s.newVersion + (s.offered ? "" : ", seen before"));
    Publish(ManifestText({"1.1", s.newVersion, "no", "none", "", "", PackageUrl("readonly/pkg.zip")}), "说明");
    size_t requestsBefore = RequestedPaths("/" + Packages("readonly/")).size();
    size_t notesBefore = NotesRequests();
    drv::App app;
    ASSERT_TRUE(app.Start(exe, program));
    if (s.offered) {
      drv::MessageBoxInfo prompt = app.WaitMessageBox();
      ASSERT_TRUE(prompt) << "no update prompt";
      EXPECT_EQ(prompt.title, kPromptTitle);
      ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
      HWND updater = app.Wait(drv::Match().Prefix(kBaseTitle));
      ASSERT_NE(updater, nullptr) << "no updater window";
      EXPECT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + updater::kUnwritableRefusal, drv::kTimeout))
          << QuickText(updater);
      ASSERT_TRUE(drv::Settle(updater));
      EXPECT_EQ(drv::Text(drv::Control(updater, updater::kFooterLabel)), updater::kUnwritableNotice);
      // Every text of the window shows whole, the long notice too, on every system, free of
      // its neighbours, and the window lies inside the work area.
      auto controls = drv::ReadControls(updater);
      ASSERT_TRUE(controls);
      for (const drv::TextFit& f : *controls)
        EXPECT_TRUE(f.Fits()) << "control " << f.id << " \"" << f.text << "\" needs " << f.needed.cx << "x"
                              << f.needed.cy << " in " << f.room.cx << "x" << f.room.cy;
      for (const std::string& overlap : drv::TextOverlaps(*controls)) ADD_FAILURE() << overlap;
      const RECT outer = drv::ScreenRect(updater), work = drv::WorkArea(updater);
      RECT inside{};
      IntersectRect(&inside, &outer, &work);
      EXPECT_TRUE(EqualRect(&inside, &outer)) << "the window reaches outside the work area";
      EXPECT_TRUE(drv::SaveScreenshot(updater, drv::JoinPath(drv::EnvVar("REPLIQO_SCREENSHOTS"),
                                                             "updater-" + drv::EnvVar("REPLIQO_SYSTEM") + ".bmp")));
    } else {
      HWND main = app.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
      ASSERT_NE(main, nullptr);
      // The check runs beside the window; the notes are its last fetch.
      EXPECT_TRUE(drv::WaitUntil([&] { return NotesRequests() > notesBefore; })) << "the notes were not fetched";
      Sleep(1000);
      ASSERT_TRUE(drv::Settle(main));
      EXPECT_FALSE(app.FindMessageBox()) << "offered again";
      EXPECT_TRUE(drv::IsEnabled(main));
    }
    EXPECT_EQ(RequestedPaths("/" + Packages("readonly/")).size(), requestsBefore) << "a download started";
    EXPECT_TRUE(app.Running());
    app.Kill();
    ASSERT_TRUE(app.WaitExit());
  }
  drv::RemovePath(perUser);
}

// "/Popup=yes" opens the "/Url=" value only as a web address. The manifest names no package
// here, so nothing is downloaded and the program stays.
TEST(Updater, PopupOpensOnlyWebAddresses) {
  struct Case {
    const char* popup;
    const char* url;  // as it stands in the manifest
    const char* opened;  // what the shell is asked to open, nullptr: nothing
  };
  const Case cases[] = {
      {"yes", "www.vantrel.com", "http://www.vantrel.com"},
      {"yes", "www.vantrel.com/news/index.html", "http://www.vantrel.com"},  // the value ends at the slash
      {"yes", "127.0.0.1:8080?from=update&v=1.1", "http://127.0.0.1:8080?from=update&v=1.1"},
      {"yes", "C:\\Windows\\notepad.exe", nullptr},
      {"yes", "\\\\server\\share\\setup.exe", nullptr},
      {"yes", "..\\..\\Repliqo.exe", nullptr},
      {"YES", "www.vantrel.com", nullptr},
      {"no", "www.vantrel.com", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.popup) + " " + c.url);
    Publish(ManifestText({"1.1", "1.2", c.popup, c.url, "", std::string(64, 'a'), ""}), "说明");
    Session run;
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    // The page is opened before the package address is looked at.
    ASSERT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + updater::kBadNameRefusal, drv::kTimeout));
    std::vector<std::string> expected;
    if (c.opened) expected.push_back(std::string("http ") + c.opened);
    EXPECT_EQ(OpenedByShell(), expected);
  }
}

}  // namespace
