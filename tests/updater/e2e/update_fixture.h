#pragma once
// The update end-to-end fixture: test builds of the program and of update.dll that fetch from
// the local HTTP server, in a fresh copy of the installed program; a logging stand-in for what
// the shell is asked to open; and what the updater window showed while the program ran.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/zip_builder.h"

namespace update_e2e {

inline constexpr char kPromptTitle[] = "当前有可更新版本，为了能更好的体验，请进行更新！";
inline constexpr char kBaseTitle[] = " Vantrel软件有限公司通用更新器 V1.0 - www.vantrel.com";
inline constexpr char kDownloading[] = " [ 下载中 ]";
inline constexpr char kDownloaded[] = " [ 下载完毕 ]";
inline constexpr char kInstalled[] = "安装完成，即将结束";
inline constexpr char kCancelled[] = " [ 已取消 ]";
inline constexpr char kLoggerName[] = "shell_open_logger.exe";
// Download, installation and the waits inside it take seconds; this only catches a hang.
inline constexpr DWORD kRunBound = 90000;
// Start-up against a dead server; the fetch time-outs keep it well inside this.
inline constexpr DWORD kStartBound = 30000;

// A file of the test builds' folder.
std::string Variant(const std::string& relative);

// This run's own folder of the test server's root ("sites/TEST/", from CTest), under which the
// test builds find their update site: runs side by side never see each other's files.
std::string Site();
// The update site's folder on the server, and the folder of the packages the tests publish
// (paths relative to the root, with "/").
std::string ServerFolder();
std::string Packages(const std::string& relative);
// The local server's address of a file under Packages().
std::string PackageUrl(const std::string& path);

// What the shell was asked to open, once every stand-in it started has written its line.
std::vector<std::string> OpenedByShell();

// ---- Server side ------------------------------------------------------------------------

// An expiry far ahead, for manifests whose expiry a test does not look at.
inline constexpr char kFarExpiry[] = "2099-12-31 23:59";

// The program under test is version 1.1.0.0; "1.2" is newer. Empty size and unpacked size
// are those of the package PackageBytes made with that digest (a placeholder for any other).
struct ManifestFields {
  ManifestFields(std::string oldVersion = "1.1", std::string newVersion = "1.2", std::string popup = "no",
                 std::string url = "none", std::string notice = "", std::string sha256 = "", std::string upurl = "")
      : oldVersion(std::move(oldVersion)), newVersion(std::move(newVersion)), popup(std::move(popup)),
        url(std::move(url)), notice(std::move(notice)), sha256(std::move(sha256)), upurl(std::move(upurl)) {}
  std::string oldVersion, newVersion, popup, url, notice, sha256, upurl;
  std::string size, unpacked, expires = kFarExpiry;
};

std::string ManifestText(const ManifestFields& m);
// A file of the update folder on the server, and its path there.
std::string ServerFile(const std::string& name);
// The file with its signature beside it, as the maker publishes them.
void PublishSigned(const std::string& name, const std::string& bytes);
// The manifest and the notes, both signed; a manifest without "/Notes=" gets the notes'
// digest before its package address.
void Publish(const std::string& manifest, const std::string& notes);
// Removes the manifest, the notes and their signatures.
void Unpublish();
std::string Sha256Of(const std::string& bytes);
// Raw paths of the requests logged so far that contain the text.
std::vector<std::string> RequestedPaths(const std::string& part);
size_t NotesRequests();
// Requests of the manifest or its signature so far.
size_t ManifestRequests();
// Where the package downloaded from this absolute address lies in the program folder.
std::string Downloaded(const std::string& packageUrl);
// The update log beside config.ini.
std::string UpdateLog(const drv::Installation& install);
// The releases a package can carry as its Repliqo.exe, both of version 1.2: the test build of
// the program (it starts and shows its window), and a program that ends at once.
std::string NewRelease();
std::string BrokenRelease();
// A ZIP archive; with `exactSize` an archive comment pads it to exactly that many bytes.
std::string PackageBytes(const std::vector<ZipEntry>& entries, size_t exactSize = 0);

// ---- The program under test -------------------------------------------------------------

// The test builds (CMakeLists.txt): the local server, a closed port, a server that never
// answers, one that sends a byte every three seconds, a build without a key; the https
// servers (certificate for localhost, for another name, expired, signed by itself; one that
// redirects to the plain http server) and nginx.
enum class Server { Local, Closed, Silent, Trickle, NoKey, Https, HttpsOtherName, HttpsExpired, HttpsUntrusted,
                    HttpsToHttp, Nginx };
const char* VariantName(Server server);

// Ends every process whose program file lies in the folder (a release the updater started
// there outlives the test otherwise, and holds its output open).
void EndProgramsIn(const std::wstring& folder);

// A fresh installation whose Repliqo.exe, bin\update.dll and xldl.dll are the test builds
// (the engine's: tests/engine, with a transfer given up after 8 s of silence).
struct Session {
  drv::Installation install;
  drv::App app;
  bool ok = false;  // the installation and the test builds are in place

  explicit Session(Server server = Server::Local, Server updaterServer = Server::Local);
  // Ends what the update started from the installation (the new release, or the old program
  // started again).
  ~Session();
  // The main window of a program started from the installation by another process than the
  // one the session started (the updater starts the new release, or the old one again).
  HWND WaitRestartedMainWindow(DWORD timeoutMs = kRunBound);
  HWND MainWindow() const;
  // Starts the program and waits for the update prompt.
  drv::MessageBoxInfo StartToPrompt();
  // Answers Yes to the prompt and waits for the updater window.
  HWND AcceptUpdate();
};

// The caption without a round trip: the updater's thread is busy during the installation.
std::string QuickText(HWND hwnd);
bool WaitCaption(HWND window, const std::string& caption, DWORD timeoutMs = kRunBound);
// The number in "<prefix><number><suffix>"; false when the text has another form. `decimals`
// is the exact count of digits after the point (0: none).
bool NumberIn(const std::string& text, const std::string& prefix, const std::string& suffix, int decimals,
              double& value);

// Everything the updater window showed while the program ran, sampled until it ended.
struct Observation {
  std::vector<std::string> captions;              // each change, in order
  std::map<int, std::vector<std::string>> labels;  // each change per label, in order
  struct BarSample {
    std::string percentLabel;
    int bar;
  };
  std::vector<BarSample> bars;  // read while downloading, label unchanged around the bar
  bool ended = false;
};

Observation Watch(drv::App& app, HWND window);

bool IsHidden(const std::string& path);

// Every file and folder under a folder with its attributes (but the archive bit) and bytes.
using Tree = std::map<std::string, std::pair<DWORD, std::string>>;
Tree TreeOf(const std::string& root);
// The paths in which two trees differ.
std::vector<std::string> Differences(const Tree& before, const Tree& after);
// The clean-up script the installation leaves for the package.
std::string CleanupScript(const std::string& directory, const std::string& packageName);

}  // namespace update_e2e
