// What the updater trusts, end to end: only an update the maker signed, bound to its package
// and to the update server, newer than the program, installs; everything else leaves the
// program folder as it was and says why. Downloads that fail say why too, a resumed one
// whose server file changed starts over, a full disk gets nothing written, slow servers
// never freeze the start, and the next start removes what an update left behind.
#include <windows.h>
#include <gtest/gtest.h>
#include <wininet.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/http_fixture.h"
#include "tests/support/update_signing.h"
#include "tests/updater/e2e/update_fixture.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/text.h"
#include "toolkit/net/signed_fetch.h"
#include "protocol/task_states.h"
#include "protocol/update_files.h"
#include "protocol/update_rules.h"
#include "updater/flow/release_check.h"
#include "updater/flow/update_messages.h"
#include "updater/flow/updater_window.h"

namespace {

using namespace update_e2e;

// ---- What the updater trusts ------------------------------------------------------------

bool HasStagingFolder(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\" + tk::kStagingPrefix + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

// True when the process of `window` shows a dialog (a message box).
bool HasDialog(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return drv::FindTopWindow(process, drv::Match().Class("#32770")) != nullptr;
}

// What the tampering steps below replace the published manifest with.
std::string gManifest;
// Signs the manifest text anew and publishes it.
void Republish(const std::string& text) { PublishSigned("date.txt", text); }

// Each forgery or unsafe offer installs nothing: the program folder stays as it was when the
// prompt came up (the program has written its process id by then). Tampering between the
// program's check and the updater's fetch shows what the updater checks by itself. An
// attack on the download itself (a body longer or shorter than the signed size, one that
// never ends, one that drips) leaves no byte of it behind.
TEST(Updater, InstallsOnlyWhatTheSignedManifestVouchesFor) {
  // Of one size, so that only the digest tells the substitute from the maker's package.
  const std::vector<ZipEntry> vouched = {{"vouched/new.txt", "vouched"},
                                         {"config.ini", "[系统配置]\r\nfrom=package\r\n"},
                                         {"Repliqo.exe", NewRelease()}};
  std::string altered = NewRelease();
  altered[altered.size() / 2] ^= 1;
  const std::vector<ZipEntry> forged = {{"vouched/new.txt", "not from the maker"},
                                        {"config.ini", "[系统配置]\r\nfrom=package\r\n"},
                                        {"Repliqo.exe", altered}};
  const size_t packageSize = std::max(PackageBytes(vouched).size(), PackageBytes(forged).size()) + 100;
  const std::string package = PackageBytes(vouched, packageSize);
  const std::string substitute = PackageBytes(forged, packageSize);
  ASSERT_FALSE(package.empty());
  ASSERT_FALSE(substitute.empty());
  const std::string sha = Sha256Of(package);
  ASSERT_TRUE(testhttp::PutFile(Packages("bound/pkg.zip"), package));
  ASSERT_TRUE(testhttp::PutFile(Packages("bound/sub.zip"), substitute));
  for (const char* name : {"dl/pkg.zip", "dl/config.ini", "dl/Repliqo.exe"})
    ASSERT_TRUE(testhttp::PutFile(ServerFolder() + name, package));
  const std::string port = testhttp::Port();
  const std::string otherPort = std::to_string(std::atoi(port.c_str()) + 1);
  const std::string base = kBaseTitle;
  const std::string size = std::to_string(package.size());

  struct Case {
    const char* what;
    ManifestFields manifest;
    void (*tamper)();     // after the prompt, before Yes; nullptr: none
    std::string caption;  // empty: installs
    std::string footer;   // empty: not looked at
  };
  auto fields = [&](std::string upurl, std::string digest, std::string newVersion = "1.2",
                    std::string oldVersion = "1.1") {
    ManifestFields m;
    m.oldVersion = oldVersion;
    m.newVersion = newVersion;
    m.sha256 = digest;
    m.upurl = upurl;
    return m;
  };
  auto sized = [&](std::string upurl, std::string packageSize, std::string unpacked = "") {
    ManifestFields m = fields(upurl, sha);
    m.size = packageSize;
    m.unpacked = unpacked;
    return m;
  };
  const std::string bound = PackageUrl("bound/pkg.zip");
  std::string sha63 = sha.substr(1), shaBadDigit = sha;
  shaBadDigit[5] = 'g';
  const std::string sizeMismatch = updater::DownloadFailureText(xl::kFailSizeMismatch);
  {
    ManifestFields m = fields(bound, sha);
    gManifest = ManifestText(m);
  }
  const Case cases[] = {
      {"signed, absolute address", fields(bound, sha), nullptr, "", ""},
      {"signed, address relative to the update folder", fields("dl/pkg.zip", sha), nullptr, "", ""},
      // The download has a name of its own: an address naming a file of the program folder
      // writes nothing over it.
      {"package named config.ini", fields("dl/config.ini", sha), nullptr, "", ""},
      {"package named Repliqo.exe", fields("dl/Repliqo.exe", sha), nullptr, "", ""},
      {"signed by the second built-in key", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFile("date.txt", drv::ReadFileBytes(ServerFile("date.txt")), testsign::Key::Second)); },
       "", ""},
      {"substituted package", fields(PackageUrl("bound/sub.zip"), sha), nullptr, updater::kDamagedRefusal, ""},
      {"signature removed", fields(bound, sha), [] { DeleteFileA(ServerFile("date.txt.sig").c_str()); },
       updater::kUnsignedRefusal, ""},
      {"signature truncated", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), drv::ReadFileBytes(ServerFile("date.txt.sig")).substr(0, 127)); },
       updater::kUnsignedRefusal, ""},
      {"signature of another manifest", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFile("date.txt", "/oldversion=1.1/newversion=1.2/")); },
       updater::kUnsignedRefusal, ""},
      {"manifest changed after signing", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt"), drv::ReadFileBytes(ServerFile("date.txt")) + "/Popup=yes/"); },
       updater::kUnsignedRefusal, ""},
      {"signed by a key not built in", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFileWithKeyNotBuiltIn("date.txt", drv::ReadFileBytes(ServerFile("date.txt")))); },
       updater::kUnsignedRefusal, ""},
      // The maker's signed notes, holding a manifest's text, served as the manifest.
      {"update.txt served as date.txt", fields(bound, sha),
       [] {
         drv::WriteFileBytes(ServerFile("date.txt"), gManifest);
         drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::SignFile("update.txt", gManifest));
       },
       updater::kUnsignedRefusal, ""},
      // Signed manifests the program would not have offered, swapped in after its check.
      {"expired manifest swapped in", fields(bound, sha),
       [] { Republish(gManifest.substr(0, gManifest.find("/Expires=")) + "/Expires=2020-01-01 00:00" +
                      gManifest.substr(gManifest.find("/Upurl="))); },
       updater::kExpiredRefusal, ""},
      {"manifest without expiry swapped in", fields(bound, sha),
       [] { Republish(gManifest.substr(0, gManifest.find("/Expires=")) + gManifest.substr(gManifest.find("/Upurl="))); },
       updater::kNoExpiryRefusal, ""},
      // The program remembered 1.2 when it asked: a signed 1.1.5 is older than that.
      {"older manifest swapped in", fields(bound, sha),
       [] { Republish("/oldversion=1.1/newversion=1.1.5" + gManifest.substr(gManifest.find("/Popup="))); },
       updater::kOlderThanSeenRefusal, ""},
      {"/Sha256= missing", fields(bound, ""), nullptr, updater::kNoDigestRefusal, ""},
      {"/Sha256= of 63 digits", fields(bound, sha63), nullptr, updater::kNoDigestRefusal, ""},
      {"/Sha256= with a non-hex digit", fields(bound, shaBadDigit), nullptr, updater::kNoDigestRefusal, ""},
      {"/Size= not a number", sized(bound, "0x10"), nullptr, updater::kNoSizeRefusal, ""},
      {"/Unpacked= missing", sized(bound, size, "-"), nullptr, updater::kNoSizeRefusal, ""},
      {"package longer than its /Size=", sized(bound, std::to_string(package.size() - 1)), nullptr, kCancelled,
       sizeMismatch},
      {"package shorter than its /Size=", sized(bound, std::to_string(package.size() + 1)), nullptr, kCancelled,
       sizeMismatch},
      {"endless body", fields(testhttp::Url("/endless/64/" + Packages("bound/pkg.zip")), sha), nullptr, kCancelled,
       sizeMismatch},
      // One byte a second never trips the time-out of silence: the download's deadline ends it.
      {"a byte a second", fields(testhttp::Url("/trickle/1/" + Packages("bound/pkg.zip")), sha), nullptr, kCancelled,
       updater::DownloadFailureText(xl::kFailDeadline)},
      {"unpacks beyond its /Unpacked=", sized(bound, size, "10"), nullptr,
       std::string(" [ 安装失败：") + updater::kTooLargeUnpacked + " ]", ""},
      {"package on another port", fields("http://127.0.0.1:" + otherPort + "/" + Packages("bound/pkg.zip"), sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"package on another host name", fields("http://localhost:" + port + "/" + Packages("bound/pkg.zip"), sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"user@host address", fields("http://u@127.0.0.1:" + port + "/" + Packages("bound/pkg.zip"), sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"https on the http server's host and port", fields("https://127.0.0.1:" + port + "/" + Packages("bound/pkg.zip"), sha),
       nullptr, updater::kForeignAddressRefusal, ""},
      {"reserved device name", fields("dl/CON", sha), nullptr, updater::kBadNameRefusal, ""},
      {"redirect to another origin",
       fields(testhttp::Url("/elsewhere/302/localhost:" + port + "/" + Packages("bound/pkg.zip")), sha), nullptr, kCancelled,
       updater::DownloadFailureText(ERROR_HTTP_REDIRECT_FAILED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(ManifestText(c.manifest), "说明");
    gManifest = drv::ReadFileBytes(ServerFile("date.txt"));
    Session run;
    ASSERT_TRUE(run.install.IniWrite("config.ini", "系统配置", "mine", "yes"));
    drv::MessageBoxInfo prompt = run.StartToPrompt();
    ASSERT_TRUE(prompt);
    if (c.tamper) c.tamper();
    const Tree before = TreeOf(run.install.Dir());
    ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
    HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
    ASSERT_NE(updater, nullptr);
    if (c.caption.empty()) {
      ASSERT_TRUE(run.app.WaitExit(kRunBound)) << "the program did not end: " << QuickText(updater) << "\n"
                                                << UpdateLog(run.install);
      EXPECT_EQ(run.install.Read("vouched\\new.txt"), "vouched");
      EXPECT_EQ(run.install.Read("Repliqo.exe"), NewRelease());
      // The new release was started and showed its window; only then the updater handed the
      // old binaries over, and the new release removes them on a worker of its own (the one
      // the old process ran from once that process has ended): the installation committed,
      // so settling it keeps the new release.
      EXPECT_NE(run.WaitRestartedMainWindow(), nullptr) << "the new release is not running";
      EXPECT_TRUE(drv::WaitUntil([&] { return !HasStagingFolder(run.install.Dir()); }, 30000))
          << "the new release did not remove the replaced files";
      EXPECT_EQ(run.install.Read("Repliqo.exe"), NewRelease());
      // The user's settings stay his, whatever the package or its address hold.
      EXPECT_NE(run.install.Read("config.ini").find("mine=yes"), std::string::npos);
      EXPECT_EQ(run.install.Read("config.ini").find("from=package"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(WaitCaption(updater, base + c.caption)) << QuickText(updater);
    ASSERT_TRUE(drv::Settle(updater));
    EXPECT_EQ(QuickText(updater), base + c.caption);
    if (!c.footer.empty()) {
      EXPECT_EQ(drv::Text(drv::Control(updater, updater::kFooterLabel)), c.footer);
    }
    EXPECT_TRUE(run.app.Running());
    // Only the (empty) download folder may be new: no byte of a refused package stays.
    Tree after = TreeOf(run.install.Dir());
    after.erase(tk::kDownloadFolder);
    after.erase(tk::kUpdateLogName);  // what the updater refused, for the user to read later
    EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
  }
}

// A validly signed release whose program ends at once: the old binaries are put back byte
// for byte, the old program is started again, the user is told, and that release is not
// offered again.
TEST(Updater, ReleaseThatDoesNotStartIsTakenBack) {
  const std::string package = PackageBytes({{"Repliqo.exe", BrokenRelease()},
                                            {"bin/update.dll", "an updater of the broken release"},
                                            {"added/new.txt", "from the broken release"}});
  ASSERT_TRUE(testhttp::PutFile(Packages("broken/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("broken/pkg.zip")}), "说明");
  Session run;
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt);
  const Tree before = TreeOf(run.install.Dir());
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  drv::MessageBoxInfo told = run.app.WaitMessageBox(kRunBound);
  ASSERT_TRUE(told) << QuickText(updater);
  EXPECT_EQ(told.text, updater::kRolledBack);
  // The old program runs again before the box is closed, and asks nothing.
  HWND restarted = run.WaitRestartedMainWindow();
  ASSERT_NE(restarted, nullptr) << "the old program was not started again";
  EXPECT_TRUE(drv::Answer(told.box, IDOK));
  ASSERT_TRUE(run.app.WaitExit());
  // Everything as it was but the settings the programs write (the restarted program may be
  // in the middle of its atomic write of them, so their temporary files too), the log and the
  // empty download folder.
  Tree expected = before, after = TreeOf(run.install.Dir());
  for (const char* changed : {tk::kDownloadFolder, tk::kUpdateLogName, "config.ini", "bin\\config.ini"}) {
    for (const std::string& name : {std::string(changed), tk::To936(tk::TemporaryBeside(tk::WideFrom936(changed)))}) {
      expected.erase(name);
      after.erase(name);
    }
  }
  EXPECT_EQ(Differences(expected, after), std::vector<std::string>{});
  EXPECT_EQ(run.install.Read("Repliqo.exe"), before.at("Repliqo.exe").second);
  EXPECT_EQ(run.install.Read("bin\\update.dll"), before.at("bin\\update.dll").second);
  EXPECT_FALSE(run.install.Exists("added"));
  EXPECT_EQ(run.install.IniRead("config.ini", "系统配置", "FailedUpdate"), "1.2");
  // It carried the announced version: what failed was its start.
  EXPECT_NE(UpdateLog(run.install).find(updater::ReleaseFailureText(updater::ReleaseStart::Ended)), std::string::npos)
      << UpdateLog(run.install);
  Sleep(2000);
  EXPECT_FALSE(HasDialog(restarted)) << "the release that did not start was offered again";
}

// A build without a signing key offers nothing, and its updater says why once.
TEST(Updater, BuildWithoutAKeyInstallsNothing) {
  const std::string package = PackageBytes({{"unkeyed/new.txt", "unkeyed"}});
  ASSERT_TRUE(testhttp::PutFile(Packages("nokey/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("nokey/pkg.zip")}), "说明");
  // The keyed program announces the update; the updater without a key starts nothing.
  Session run(Server::Local, Server::NoKey);
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt);
  const Tree before = TreeOf(run.install.Dir());
  size_t requestsBefore = RequestedPaths("/" + Packages("nokey/")).size();
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  const std::string caption = std::string(kBaseTitle) + updater::kNoKeyRefusal;
  EXPECT_TRUE(WaitCaption(updater, caption));
  ASSERT_TRUE(drv::Settle(updater));
  EXPECT_EQ(QuickText(updater), caption);
  EXPECT_FALSE(run.app.FindMessageBox()) << "the refusal is said in the window, not in boxes";
  EXPECT_EQ(RequestedPaths("/" + Packages("nokey/")).size(), requestsBefore);
  EXPECT_EQ(Differences(before, TreeOf(run.install.Dir())), std::vector<std::string>{});
}

// The longest time the window took to answer one message, polled until the bound passes.
DWORD LongestUnanswered(HWND window, DWORD forMs) {
  DWORD longest = 0;
  ULONGLONG end = GetTickCount64() + forMs;
  while (GetTickCount64() < end) {
    ULONGLONG sent = GetTickCount64();
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) return 20000;
    longest = std::max<DWORD>(longest, static_cast<DWORD>(GetTickCount64() - sent));
    Sleep(10);
  }
  return longest;
}

// Against a server that never answers or sends a byte every three seconds, the main window
// answers throughout start-up and the check gives up within its bound, offering nothing.
TEST(UpdateCheck, SlowServersNeverFreezeTheStart) {
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", std::string(64, 'a'), "x.zip"}), "说明");
  for (Server server : {Server::Silent, Server::Trickle}) {
    SCOPED_TRACE(VariantName(server));
    Session run(server);
    ASSERT_TRUE(run.ok);
    ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(run.app.Start(run.install));
    HWND main = run.app.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
    ASSERT_NE(main, nullptr) << "no main window";
    // Generous bounds: a check on the GUI thread holds the window for the whole fetch bound.
    EXPECT_LT(GetTickCount64() - started, 8000u) << "the window came up only after the check";
    EXPECT_LT(LongestUnanswered(main, TEST_UPDATE_FETCH_BOUND_MS + 2000), 1000u);
    EXPECT_FALSE(run.app.FindMessageBox()) << "an update was offered";
    EXPECT_TRUE(drv::IsEnabled(main));
    EXPECT_TRUE(run.app.Running());
  }
}

// A download that fails says why below the cancelled caption, and leaves no partial file that
// could not be continued.
TEST(Updater, FailedDownloadsSayWhy) {
  const std::string package = PackageBytes({{"failed/new.txt", testhttp::Pattern(100000, 3)}});
  ASSERT_TRUE(testhttp::PutFile(Packages("fail/pkg.zip"), package));
  struct Case {
    const char* what;
    std::string path;     // package address on the server
    const char* reason;   // part of the footer's text
    bool partialKept;     // a partial file that can be continued stays
  };
  const Case cases[] = {
      {"not found", "/" + Packages("fail/missing.zip"), "没有更新包", false},
      {"server error", "/status/500", "服务器出错", false},
      {"connection lost", "/drop/20000/" + Packages("fail/pkg.zip"), "连接中断", true},
      // The text names the shipped engine's half minute; the test engine gives up sooner.
      {"stalled", "/stall/120/" + Packages("fail/pkg.zip"), "30秒", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), testhttp::Url(c.path)}), "说明");
    Session run;
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    const std::string cancelled = std::string(kBaseTitle) + kCancelled;
    ASSERT_TRUE(WaitCaption(updater, cancelled)) << QuickText(updater);
    ASSERT_TRUE(drv::Settle(updater));
    std::string footer = drv::Text(drv::Control(updater, updater::kFooterLabel));
    EXPECT_NE(footer.find(c.reason), std::string::npos) << footer;
    EXPECT_EQ(QuickText(updater), cancelled);
    const std::string name = Downloaded(testhttp::Url(c.path));
    EXPECT_FALSE(run.install.Exists(name));
    EXPECT_EQ(run.install.Exists(name + tk::kPartialSuffix), c.partialKept);
    EXPECT_FALSE(run.install.Exists("failed"));
  }
}

// A partial download whose server file has changed since is fetched again from its start:
// the validator saved with the partial file goes out as If-Range, and the server's whole new
// file is installed.
TEST(Updater, ResumedDownloadOfAChangedFileStartsOver) {
  const std::string second = PackageBytes({{"resumed/new.txt", testhttp::Pattern(60000, 12)}, {"Repliqo.exe", NewRelease()}});
  const std::string first = PackageBytes({{"resumed/new.txt", testhttp::Pattern(200000, 11)}, {"Repliqo.exe", NewRelease()}});
  ASSERT_GT(first.size(), second.size());
  ASSERT_TRUE(testhttp::PutFile(Packages("resume/pkg.zip"), first));
  // The first attempt breaks where the second package ends, and keeps its partial file: the
  // second comes whole at the same address, and the partial file is no longer than it.
  const std::string path = "/drop/" + std::to_string(second.size()) + "/" + Packages("resume/pkg.zip");
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(first), testhttp::Url(path)}), "说明");
  Session run;
  {
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    ASSERT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + kCancelled)) << QuickText(updater);
    run.app.Kill();
    ASSERT_TRUE(run.app.WaitExit());
  }
  ASSERT_TRUE(run.install.Exists(Downloaded(testhttp::Url(path)) + tk::kPartialSuffix));
  // The maker publishes another package under the same address.
  Sleep(1100);  // a new modification time, so a new validator
  ASSERT_TRUE(testhttp::PutFile(Packages("resume/pkg.zip"), second));
  const size_t requestsBefore = testhttp::RequestsFor(path).size();
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(second), testhttp::Url(path)}), "说明");
  drv::App again;
  ASSERT_TRUE(again.Start(run.install));
  drv::MessageBoxInfo prompt = again.WaitMessageBox();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = again.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  ASSERT_TRUE(again.WaitExit(kRunBound)) << QuickText(updater);
  EXPECT_EQ(run.install.Read("resumed\\new.txt"), testhttp::Pattern(60000, 12));
  std::vector<testhttp::LoggedRequest> requests = testhttp::RequestsFor(path);
  ASSERT_EQ(requests.size(), requestsBefore + 1);
  EXPECT_NE(requests.back().range, "-") << "the partial file was not offered for resuming";
  EXPECT_NE(requests.back().ifRange, "-") << "no validator sent";
  EXPECT_EQ(requests.back().status, "200") << "the changed file was not sent whole";
}

// After an update the next start removes what the update left in the program folder: the
// package, its partial download, the clean-up script and any staging folder.
TEST(UpdateCheck, NextStartRemovesUpdateLeftovers) {
  const std::string package = PackageBytes({{"left/new.txt", "new"}, {"Repliqo.exe", NewRelease()}});
  ASSERT_TRUE(testhttp::PutFile(Packages("left/pkg.zip"), package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("left/pkg.zip")}), "说明");
  Session run;
  ASSERT_NE(run.AcceptUpdate(), nullptr);
  ASSERT_TRUE(run.app.WaitExit(kRunBound));
  // The shell stand-in never runs the script: everything it would delete is still there.
  const std::string downloaded = Downloaded(PackageUrl("left/pkg.zip"));
  ASSERT_TRUE(run.install.Exists("tem.vbs"));
  ASSERT_TRUE(run.install.Exists(downloaded));
  ASSERT_TRUE(run.install.Write(downloaded + tk::kPartialSuffix, "partial"));
  const std::string staging = std::string(tk::kStagingPrefix) + "1234";
  ASSERT_TRUE(run.install.Write(staging + "\\t\\left\\new.txt", "staged"));
  ASSERT_TRUE(run.install.Write("unrelated.zip", "kept"));

  Publish("/oldversion=1.2/newversion=1.2/Popup=no/Url=none/Notice=/Upurl=x.zip///", "说明");
  drv::App second;
  ASSERT_TRUE(second.Start(run.install));
  HWND main = second.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(drv::Settle(main));
  EXPECT_TRUE(drv::WaitUntil([&] { return !run.install.Exists("tem.vbs"); }));
  EXPECT_FALSE(run.install.Exists(downloaded));
  EXPECT_FALSE(run.install.Exists(downloaded + tk::kPartialSuffix));
  EXPECT_FALSE(run.install.Exists(staging));
  EXPECT_EQ(run.install.Read("left\\new.txt"), "new");
  EXPECT_EQ(run.install.Read("unrelated.zip"), "kept");
  second.Kill();
}

// A full disk: the program folder on the tests' 6 MB tmpfs. A package larger than the free
// space is not downloaded; one whose entries need more than the free space is not unpacked.
// Either way the window says "磁盘空间不足", no partial file is left, and a package that
// did not install is deleted.
TEST(Updater, FullDiskWritesNothing) {
  const std::string disk = testhttp::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
  const std::string big = PackageBytes({{"big/new.bin", testhttp::Pattern(6 << 20, 31)}});  // does not compress
  const std::string deep = PackageBytes({{"deep/zeros.bin", std::string(40 << 20, '\0')}});  // 40 MB unpacked
  ASSERT_TRUE(testhttp::PutFile(Packages("full/big.zip"), big));
  ASSERT_TRUE(testhttp::PutFile(Packages("full/deep.zip"), deep));
  struct Case {
    const char* what;
    std::string package, name;
    std::string caption;  // the caption suffix after the base title
    bool downloaded;      // the package itself fitted
  };
  const Case cases[] = {
      {"package larger than the free space", big, "big.zip", kCancelled, false},
      {"entries larger than the free space", deep, "deep.zip", std::string(" [ 安装失败：") + updater::kNoSpace + " ]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = disk + "\\program";
    drv::RemovePath(dir);
    ASSERT_TRUE(drv::CopyTree(drv::StageDir(), dir));
    ASSERT_TRUE(CopyFileA(Variant("local\\Repliqo.exe").c_str(), (dir + "\\Repliqo.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Variant("local\\update.dll").c_str(), (dir + "\\bin\\update.dll").c_str(), FALSE));
    Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(c.package), PackageUrl("full/" + c.name)}), "说明");
    {
      drv::App app;
      ASSERT_TRUE(app.Start(dir + "\\Repliqo.exe", dir));
      drv::MessageBoxInfo prompt = app.WaitMessageBox();
      ASSERT_TRUE(prompt);
      const Tree before = TreeOf(dir);
      ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
      HWND updater = app.Wait(drv::Match().Prefix(kBaseTitle));
      ASSERT_NE(updater, nullptr);
      EXPECT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + c.caption)) << QuickText(updater);
      ASSERT_TRUE(drv::Settle(updater));
      if (!c.downloaded) {
        EXPECT_NE(drv::Text(drv::Control(updater, updater::kFooterLabel)).find(updater::kNoSpace), std::string::npos);
      }
      Tree after = TreeOf(dir);
      after.erase(tk::kDownloadFolder);  // the folder alone: nothing may stay in it
      EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
      app.Kill();
      app.WaitExit();
    }
    drv::RemovePath(dir);
  }
}

}  // namespace
