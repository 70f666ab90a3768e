// The update check of the main program and the updater, end to end: a test build of the
// program and of update.dll fetch from the local HTTP server, the real download engine
// fetches the package, and the installation unpacks it over a copy of the installed program.
// Web addresses and scripts the updater opens go to a logging stand-in registered in the
// test's Wine prefix, so no browser and no script host ever runs.
#include <windows.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <wininet.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/http_fixture.h"
#include "tests/support/update_signing.h"
#include "tests/updater/zip_builder.h"
#include "toolkit/crypto.h"
#include "toolkit/signed_fetch.h"
#include "toolkit/update_files.h"
#include "updater/flow/safe_forms.h"
#include "updater/flow/update_messages.h"

namespace {

constexpr char kPromptTitle[] = "当前有可更新版本，为了能更好的体验，请进行更新！";
constexpr char kBaseTitle[] = " Vantrel软件有限公司通用更新器 V1.0 - www.vantrel.com";
constexpr char kDownloading[] = " [ 下载中 ]";
constexpr char kDownloaded[] = " [ 下载完毕 ]";
constexpr char kInstalled[] = "安装完成，即将结束";
constexpr char kCancelled[] = " [ 已取消 ]";
using updater::kBadNameRefusal;
using updater::kDamagedRefusal;
constexpr char kServerFolder[] = "Software/Repliqo/sd/";
constexpr char kLoggerName[] = "shell_open_logger.exe";
// Download, installation and the waits inside it take seconds; this only catches a hang.
constexpr DWORD kRunBound = 90000;
// Start-up against a dead server; the fetch time-outs keep it well inside this.
constexpr DWORD kStartBound = 30000;

// Control ids of the updater window.
enum : int {
  kCurrentVersionLabel = 601, kLatestVersionLabel, kSizeLabel, kSpeedLabel = 605, kDownloadedLabel,
  kSourcesLabel, kPercentLabel, kP2pLabel, kProgressBar, kFooterLabel,
};

std::string Variant(const std::string& relative) {
  return drv::JoinPath(drv::EnvVar("REPLIQO_UPDATE_VARIANTS"), relative);
}

std::string PackageUrl(const std::string& path) { return testhttp::Url("/update-e2e/" + path); }

// ---- Shell "open" stand-in --------------------------------------------------------------

// Points the classes of web addresses and of .vbs scripts at the logger for the whole run
// and puts the prefix's own entries back afterwards. The original value is parked beside
// the override, so a run that died half-way is repaired by the next one.
class ShellOpenLog : public ::testing::Environment {
public:
  static std::string LogPath() { return drv::JoinPath(drv::WorkDir(), "shell_open.log"); }

  void SetUp() override {
    std::string logger = "\"" + Variant(kLoggerName) + "\" \"" + LogPath() + "\" ";
    ASSERT_TRUE(Override("http\\shell\\open\\command", logger + "http \"%1\""));
    ASSERT_TRUE(SetDefault(kScriptClass + std::string("\\shell\\open\\command"), logger + "vbs \"%1\""));
    ASSERT_TRUE(Override(".vbs", kScriptClass));
  }
  void TearDown() override {
    Restore(".vbs");
    Restore("http\\shell\\open\\command");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, kScriptClass);
    drv::RemovePath(LogPath());
  }

private:
  static constexpr char kScriptClass[] = "RepliqoTest.ScriptFile";
  static constexpr char kParked[] = "RepliqoTestParked";

  static bool SetDefault(const std::string& key, const std::string& value) {
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr)) return false;
    LONG r = RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }
  static bool ReadValue(HKEY k, const char* name, std::string& value) {
    char buffer[2048];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) || type != REG_SZ) return false;
    value.assign(buffer, size && buffer[size - 1] == '\0' ? size - 1 : size);
    return true;
  }
  static bool Override(const std::string& key, const std::string& value) {
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &k,
                        nullptr))
      return false;
    std::string original, parked;
    if (!ReadValue(k, kParked, parked)) {
      ReadValue(k, nullptr, original);
      RegSetValueExA(k, kParked, 0, REG_SZ, reinterpret_cast<const BYTE*>(original.c_str()),
                     static_cast<DWORD>(original.size() + 1));
    }
    RegCloseKey(k);
    return SetDefault(key, value);
  }
  static void Restore(const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &k)) return;
    std::string parked;
    if (ReadValue(k, kParked, parked)) {
      RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(parked.c_str()),
                     static_cast<DWORD>(parked.size() + 1));
      RegDeleteValueA(k, kParked);
    }
    RegCloseKey(k);
  }
};

[[maybe_unused]] ::testing::Environment* const shellOpenLog = ::testing::AddGlobalTestEnvironment(new ShellOpenLog);

bool LoggerRunning() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = _stricmp(entry.szExeFile, kLoggerName) == 0;
  CloseHandle(snapshot);
  return found;
}

// What the shell was asked to open, once every stand-in it started has written its line.
// The shell has created the process before its "open" returns, so once the program under
// test is past that call, no logger left running means every line is in.
std::vector<std::string> OpenedByShell() {
  EXPECT_TRUE(drv::WaitUntil([] { return !LoggerRunning(); }, 30000)) << "a logger did not finish";
  std::vector<std::string> lines;
  std::ifstream log(ShellOpenLog::LogPath(), std::ios::binary);
  std::string line;
  while (std::getline(log, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// ---- Server side ------------------------------------------------------------------------

// The program under test is version 1.1.0.0; "1.2" is newer.
struct ManifestFields {
  std::string oldVersion = "1.1", newVersion = "1.2", popup = "no", url = "none", notice, sha256, upurl;
};

std::string ManifestText(const ManifestFields& m) {
  std::string text = "/oldversion=" + m.oldVersion + "/newversion=" + m.newVersion + "/Popup=" + m.popup +
                     "/Url=" + m.url + "/Notice=" + m.notice + "/";
  if (!m.sha256.empty()) text += "Sha256=" + m.sha256 + "/";
  return text + "Upurl=" + m.upurl + "///";
}

// A server file with its signature beside it, as the maker publishes them.
void PublishSigned(const std::string& name, const std::string& bytes) {
  std::string signature = testsign::Sign(bytes);
  ASSERT_EQ(signature.size(), 128u) << "the test key cannot sign";
  ASSERT_TRUE(testhttp::PutFile(std::string(kServerFolder) + name, bytes));
  ASSERT_TRUE(testhttp::PutFile(std::string(kServerFolder) + name + ".sig", signature));
}

void Publish(const std::string& manifest, const std::string& notes) {
  PublishSigned("date.txt", manifest);
  PublishSigned("update.txt", notes);
}

std::string ServerFile(const std::string& name) { return testhttp::Root() + "\\Software\\Repliqo\\sd\\" + name; }

void Unpublish() {
  for (const char* name : {"date.txt", "update.txt", "date.txt.sig", "update.txt.sig"}) DeleteFileA(ServerFile(name).c_str());
}

std::string Sha256Of(const std::string& bytes) {
  tk::Sha256 hash;
  hash.Add(bytes.data(), bytes.size());
  return hash.FinishHex();
}

// Raw paths of the requests logged so far that contain the text.
std::vector<std::string> RequestedPaths(const std::string& part) {
  std::ifstream log(testhttp::Root() + "\\requests.log", std::ios::binary);
  std::vector<std::string> paths;
  std::string line;
  while (std::getline(log, line)) {
    size_t from = line.find('\t') + 1, to = line.find('\t', from);
    std::string path = line.substr(from, to - from);
    if (path.find(part) != std::string::npos) paths.push_back(path);
  }
  return paths;
}

size_t NotesRequests() { return RequestedPaths(std::string("/") + kServerFolder + "update.txt").size(); }

// A ZIP archive; with `exactSize` an archive comment pads it to exactly that many bytes.
std::string PackageBytes(const std::vector<ZipEntry>& entries, size_t exactSize = 0) {
  std::string path = drv::JoinPath(drv::WorkDir(), "package.tmp");
  if (!WriteZip(path, entries)) return "";
  std::string bytes = drv::ReadFileBytes(path);
  drv::RemovePath(path);
  if (exactSize) {
    // Written without a comment, the archive ends with the 22-byte end record, whose last
    // two bytes are the comment length.
    if (bytes.size() < 22 || bytes.size() > exactSize || exactSize - bytes.size() > 0xFFFF) return "";
    size_t pad = exactSize - bytes.size();
    bytes[bytes.size() - 2] = static_cast<char>(pad & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(pad >> 8);
    bytes.append(pad, ' ');
  }
  return bytes;
}

// ---- The program under test -------------------------------------------------------------

// The test builds (tests/update_e2e/CMakeLists.txt): the local server, a closed port, a server
// that never answers, one that sends a byte every three seconds, a build without a key.
enum class Server { Local, Closed, Silent, Trickle, NoKey };

const char* VariantName(Server server) {
  switch (server) {
    case Server::Closed: return "closed";
    case Server::Silent: return "silent";
    case Server::Trickle: return "trickle";
    case Server::NoKey: return "nokey";
    default: return "local";
  }
}

// A fresh installation whose Repliqo.exe and bin\update.dll are the test builds.
struct Session {
  drv::Installation install;
  drv::App app;
  bool ok = false;  // the installation and the test builds are in place

  explicit Session(Server server = Server::Local, Server updaterServer = Server::Local) {
    std::string exe = Variant(std::string(VariantName(server)) + "\\Repliqo.exe");
    std::string dll = Variant(std::string(VariantName(updaterServer)) + "\\update.dll");
    ok = install.Ok() && CopyFileA(exe.c_str(), install.Path("Repliqo.exe").c_str(), FALSE) &&
         CopyFileA(dll.c_str(), install.Path("bin\\update.dll").c_str(), FALSE);
    drv::RemovePath(ShellOpenLog::LogPath());
  }

  HWND MainWindow() const { return app.Find(drv::Match().Prefix(drv::kMainCaptionPrefix).AnyVisibility()); }

  // Starts the program and waits for the update prompt.
  drv::MessageBoxInfo StartToPrompt() {
    EXPECT_TRUE(ok);
    if (!ok || !app.Start(install)) return {};
    drv::MessageBoxInfo box = app.WaitMessageBox();
    EXPECT_TRUE(box) << "no update prompt";
    return box;
  }

  // Answers Yes to the prompt and waits for the updater window.
  HWND AcceptUpdate() {
    drv::MessageBoxInfo box = StartToPrompt();
    if (!box) return nullptr;
    EXPECT_EQ(box.title, kPromptTitle);
    EXPECT_TRUE(drv::Answer(box.box, IDYES));
    HWND updater = app.Wait(drv::Match().Prefix(kBaseTitle));
    EXPECT_NE(updater, nullptr) << "no updater window";
    return updater;
  }
};

// The caption without a round trip: the updater's thread is busy during the installation.
std::string QuickText(HWND hwnd) {
  char text[512] = "";
  return std::string(text, GetWindowTextA(hwnd, text, sizeof text));
}

bool WaitCaption(HWND window, const std::string& caption, DWORD timeoutMs = kRunBound) {
  return drv::WaitUntil([&] { return QuickText(window) == caption; }, timeoutMs);
}

// The number in "<prefix><number><suffix>"; false when the text has another form. `decimals`
// is the exact count of digits after the point (0: none).
bool NumberIn(const std::string& text, const std::string& prefix, const std::string& suffix, int decimals, double& value) {
  if (text.size() < prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::string number = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  size_t point = number.find('.');
  size_t digitsBefore = point == std::string::npos ? number.size() : point;
  size_t start = !number.empty() && number[0] == '-' ? 1 : 0;
  if (digitsBefore <= start) return false;
  for (size_t i = start; i < number.size(); ++i)
    if (i != point && !isdigit(static_cast<unsigned char>(number[i]))) return false;
  if (decimals == 0 ? point != std::string::npos : point == std::string::npos || number.size() - point - 1 != size_t(decimals))
    return false;
  value = std::atof(number.c_str());
  return true;
}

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

Observation Watch(drv::App& app, HWND window) {
  Observation seen;
  const int labels[] = {kSizeLabel, kSpeedLabel, kDownloadedLabel, kSourcesLabel, kPercentLabel, kP2pLabel};
  auto note = [](std::vector<std::string>& list, const std::string& text) {
    if (list.empty() || list.back() != text) list.push_back(text);
  };
  ULONGLONG deadline = GetTickCount64() + kRunBound;
  while (app.Running() && GetTickCount64() < deadline) {
    std::string caption = QuickText(window);
    if (IsWindow(window) && !caption.empty()) note(seen.captions, caption);
    for (int id : labels)
      if (HWND label = GetDlgItem(window, id)) note(seen.labels[id], QuickText(label));
    if (caption == std::string(kBaseTitle) + kDownloading) {
      HWND percent = GetDlgItem(window, kPercentLabel);
      std::string before = QuickText(percent);
      DWORD_PTR bar = 0;
      if (SendMessageTimeoutA(GetDlgItem(window, kProgressBar), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 500, &bar) &&
          QuickText(percent) == before)
        seen.bars.push_back({before, static_cast<int>(bar)});
    }
    Sleep(5);
  }
  seen.ended = !app.Running();
  return seen;
}

bool IsHidden(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CleanupScript(const std::string& directory, const std::string& packageName) {
  return "  Dim fso\r\n"
         "  Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
         "  Wscript.Sleep(1000)\r\n"
         "  fso.DeleteFile(\"" + directory + packageName + "\")\r\n"
         "  fso.DeleteFile(\"" + directory + "tem.vbs\")";
}

// ---- The prompt ---------------------------------------------------------------------------

TEST(UpdatePrompt, DifferentVersionsAskAndNoEndsTheProgram) {
  const std::string notes = "1.1 版本更新内容：\r\n修复了词库保存的问题。";
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", "", PackageUrl("no/pkg.zip")}), notes);
  size_t requestsBefore = RequestedPaths("/update-e2e/no/").size();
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
  EXPECT_EQ(RequestedPaths("/update-e2e/no/").size(), requestsBefore) << "a download started";
}

TEST(UpdatePrompt, NoPromptWithoutAnAnnouncedUpdate) {
  struct Case {
    const char* what;
    Server server;
    const char* manifest;  // nullptr: no manifest on the server (404)
    void (*tamper)() = nullptr;  // changes the published files
  };
  const char kAnnounced[] = "/oldversion=1.1/newversion=1.2/Popup=no/Url=none/Notice=/Upurl=x.zip///";
  const Case cases[] = {
      {"equal versions", Server::Local, "/oldversion=1.1/newversion=1.1/Popup=no/Url=none/Notice=/Upurl=x.zip///"},
      {"manifest missing", Server::Local, nullptr},
      {"server unreachable", Server::Closed, nullptr},
      // An update announced without a valid signature is no update.
      {"signature missing", Server::Local, kAnnounced, [] { DeleteFileA(ServerFile("date.txt.sig").c_str()); }},
      {"signature of another text", Server::Local, kAnnounced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt.sig"), testsign::Sign("/newversion=9.9/"))); }},
      {"manifest changed after signing", Server::Local, kAnnounced,
       [] { ASSERT_TRUE(drv::WriteFileBytes(ServerFile("date.txt"), "/oldversion=1.1/newversion=1.3/Upurl=x.zip///")); }},
      {"build without a key", Server::NoKey, kAnnounced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.manifest)
      Publish(c.manifest, "说明");
    else
      Unpublish();
    if (c.tamper) c.tamper();
    size_t notesBefore = NotesRequests();
    Session run(c.server);
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.app.Start(run.install));
    HWND main = run.app.WaitMainWindow(drv::kMainCaptionPrefix, kStartBound);
    ASSERT_NE(main, nullptr) << "no main window";
    // The check runs beside the window; the notes are its last fetch.
    if (c.server == Server::Local) {
      EXPECT_TRUE(drv::WaitUntil([&] { return NotesRequests() > notesBefore; })) << "the notes were not fetched";
    }
    Sleep(1000);
    ASSERT_TRUE(drv::Settle(main));
    EXPECT_FALSE(run.app.FindMessageBox()) << "a prompt appeared";
    EXPECT_TRUE(drv::IsEnabled(main));
    EXPECT_EQ(run.app.Find(drv::Match().Prefix(kBaseTitle)), nullptr);
    EXPECT_TRUE(run.app.Running());
  }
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
  };
  const std::string package = PackageBytes(entries, 262144);  // 0.25 MB
  ASSERT_FALSE(package.empty());
  ASSERT_TRUE(testhttp::PutFile("update-e2e/main/pkg.zip", package));
  const std::string notice = "更新期间请勿关闭程序";
  // About four seconds of download, so that several ticks see it running.
  Publish(ManifestText({"1.1", "1.2", "no", "none", notice, Sha256Of(package),
                        testhttp::Url("/slow/65536/update-e2e/main/pkg.zip")}),
          "说明");

  size_t requestsBefore = RequestedPaths("/update-e2e/main/").size();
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
  EXPECT_TRUE(drv::Settle(updater));
  EXPECT_TRUE(drv::WaitUntil([&] { return drv::Text(drv::Control(updater, kLatestVersionLabel)) == "最新版本：1.2"; }));
  EXPECT_EQ(drv::Text(drv::Control(updater, kCurrentVersionLabel)), "当前版本：1.1");
  EXPECT_EQ(drv::Text(updater), kBaseTitle);
  EXPECT_EQ(RequestedPaths("/update-e2e/main/").size(), requestsBefore)
      << "the download started before the notice was closed";
  ASSERT_TRUE(drv::Answer(box.box, IDOK));

  Observation seen = Watch(run.app, updater);
  ASSERT_TRUE(seen.ended) << "the program did not end";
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
  for (const std::string& text : seen.labels[kSizeLabel]) {
    sizeShown = sizeShown || text == "文件大小：0.25MB";
    EXPECT_TRUE(text == "文件大小：Unknown" || text == "文件大小：0.00MB" || text == "文件大小：0.25MB") << text;
  }
  EXPECT_TRUE(sizeShown);
  for (const std::string& text : seen.labels[kPercentLabel]) {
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
  for (const std::string& text : seen.labels[kDownloadedLabel]) {
    double v = 0;
    if (text == "已下载：") continue;
    ASSERT_TRUE(NumberIn(text, "已下载：", "MB", 2, v)) << text;
    EXPECT_GE(v, last) << text;
    EXPECT_LE(v, 0.25);
    last = v;
  }
  EXPECT_GT(last, 0.0) << "no tick showed downloaded bytes";
  for (const std::string& text : seen.labels[kSpeedLabel]) {
    double v = 0;
    EXPECT_TRUE(text == "即时速度：" || NumberIn(text, "即时速度：", "KB/S", 0, v)) << text;
  }
  for (const std::string& text : seen.labels[kP2pLabel]) {
    double v = 0;
    EXPECT_TRUE(text == "P2P加速：" || NumberIn(text, "P2P加速：", "MB", 2, v)) << text;
  }
  for (const std::string& text : seen.labels[kSourcesLabel]) {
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
  EXPECT_TRUE(IsFolder(in.Path("added\\empty")));
  EXPECT_EQ(in.Read("kept.txt"), "kept, second edition");
  EXPECT_EQ(in.Read("res\\cursor.cur"), "cursor, second edition");
  EXPECT_EQ(in.Read("padding.bin"), padding);
  EXPECT_EQ(in.Read("pkg.zip"), package) << "the package as downloaded";

  // The clean-up script, hidden, handed to the shell.
  const std::string directory = in.Dir() + "\\";
  EXPECT_EQ(in.Read("tem.vbs"), CleanupScript(directory, "pkg.zip"));
  EXPECT_TRUE(IsHidden(in.Path("tem.vbs")));
  EXPECT_EQ(OpenedByShell(), std::vector<std::string>{"vbs " + directory + "tem.vbs"});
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
    size_t requestsBefore = RequestedPaths("/update-e2e/unsafe").size();
    Session run;
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + kBadNameRefusal, drv::kTimeout));
    ASSERT_TRUE(drv::Settle(updater));
    EXPECT_EQ(RequestedPaths("/update-e2e/unsafe").size(), requestsBefore) << "a download started";
    EXPECT_EQ(drv::Text(updater), std::string(kBaseTitle) + kBadNameRefusal);
    EXPECT_TRUE(run.app.Running());
    EXPECT_FALSE(run.install.Exists("evil.zip"));
    EXPECT_FALSE(drv::FileExists(drv::JoinPath(run.install.Dir(), "..\\evil.zip")));
  }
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
    ASSERT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + kBadNameRefusal, drv::kTimeout));
    std::vector<std::string> expected;
    if (c.opened) expected.push_back(std::string("http ") + c.opened);
    EXPECT_EQ(OpenedByShell(), expected);
  }
}

// ---- What the updater trusts ------------------------------------------------------------

// Every file and folder under the program folder with its attributes and bytes.
using Tree = std::map<std::string, std::pair<DWORD, std::string>>;

void AddTree(const std::string& root, const std::string& relative, Tree& tree) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(drv::JoinPath(root, relative.empty() ? "*" : relative + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "\\" + name;
    DWORD attributes = found.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      tree[path] = {attributes, ""};
      AddTree(root, path, tree);
    } else {
      tree[path] = {attributes, drv::ReadFileBytes(drv::JoinPath(root, path))};
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

Tree TreeOf(const std::string& root) {
  Tree tree;
  AddTree(root, "", tree);
  return tree;
}

// The paths in which two trees differ.
std::vector<std::string> Differences(const Tree& before, const Tree& after) {
  std::vector<std::string> paths;
  for (const auto& entry : before) {
    auto it = after.find(entry.first);
    if (it == after.end() || it->second != entry.second) paths.push_back(entry.first);
  }
  for (const auto& entry : after)
    if (!before.count(entry.first)) paths.push_back(entry.first);
  return paths;
}

std::string Signature(const std::string& text) { return testsign::Sign(text); }

// Each forgery or unsafe offer installs nothing: the program folder stays as it was when the
// prompt came up (the program has written its process id by then). Tampering between the
// program's check and the updater's fetch shows what the updater checks by itself.
TEST(Updater, InstallsOnlyWhatTheSignedManifestVouchesFor) {
  const std::string package = PackageBytes({{"vouched/new.txt", "vouched"}});
  const std::string substitute = PackageBytes({{"vouched/new.txt", "not from the maker"}, {"Repliqo.exe", "MZ"}});
  ASSERT_FALSE(package.empty());
  ASSERT_FALSE(substitute.empty());
  const std::string sha = Sha256Of(package);
  ASSERT_TRUE(testhttp::PutFile("update-e2e/bound/pkg.zip", package));
  ASSERT_TRUE(testhttp::PutFile("update-e2e/bound/sub.zip", substitute));
  ASSERT_TRUE(testhttp::PutFile(std::string(kServerFolder) + "dl/pkg.zip", package));
  const std::string port = testhttp::Port();
  const std::string otherPort = std::to_string(std::atoi(port.c_str()) + 1);
  const std::string base = kBaseTitle;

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
  const std::string bound = PackageUrl("bound/pkg.zip");
  std::string sha63 = sha.substr(1), shaBadDigit = sha;
  shaBadDigit[5] = 'g';
  const Case cases[] = {
      {"signed, absolute address", fields(bound, sha), nullptr, "", ""},
      {"signed, address relative to the update folder", fields("dl/pkg.zip", sha), nullptr, "", ""},
      {"substituted package", fields(PackageUrl("bound/sub.zip"), sha), nullptr, kDamagedRefusal, ""},
      {"signature removed", fields(bound, sha), [] { DeleteFileA(ServerFile("date.txt.sig").c_str()); },
       updater::kUnsignedRefusal, ""},
      {"signature truncated", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), drv::ReadFileBytes(ServerFile("date.txt.sig")).substr(0, 127)); },
       updater::kUnsignedRefusal, ""},
      {"signature of another manifest", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt.sig"), Signature("/oldversion=1.1/newversion=1.2/")); },
       updater::kUnsignedRefusal, ""},
      {"manifest changed after signing", fields(bound, sha),
       [] { drv::WriteFileBytes(ServerFile("date.txt"), drv::ReadFileBytes(ServerFile("date.txt")) + "/Popup=yes/"); },
       updater::kUnsignedRefusal, ""},
      {"/Sha256= missing", fields(bound, ""), nullptr, updater::kNoDigestRefusal, ""},
      {"/Sha256= of 63 digits", fields(bound, sha63), nullptr, updater::kNoDigestRefusal, ""},
      {"/Sha256= with a non-hex digit", fields(bound, shaBadDigit), nullptr, updater::kNoDigestRefusal, ""},
      {"equal version", fields(bound, sha, "1.1", "1.0"), nullptr, updater::kNotNewerRefusal, ""},
      {"equal version, four groups", fields(bound, sha, "1.1.0.0", "1.0"), nullptr, updater::kNotNewerRefusal, ""},
      {"older version", fields(bound, sha, "1.0.9", "1.0"), nullptr, updater::kNotNewerRefusal, ""},
      {"no version number", fields(bound, sha, "1.2beta"), nullptr, updater::kBadVersionRefusal, ""},
      {"package on another port", fields("http://127.0.0.1:" + otherPort + "/update-e2e/bound/pkg.zip", sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"package on another host name", fields("http://localhost:" + port + "/update-e2e/bound/pkg.zip", sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"user@host address", fields("http://u@127.0.0.1:" + port + "/update-e2e/bound/pkg.zip", sha), nullptr,
       updater::kForeignAddressRefusal, ""},
      {"https on the http server's host and port", fields("https://127.0.0.1:" + port + "/update-e2e/bound/pkg.zip", sha),
       nullptr, updater::kForeignAddressRefusal, ""},
      {"redirect to another origin",
       fields(testhttp::Url("/elsewhere/302/localhost:" + port + "/update-e2e/bound/pkg.zip"), sha), nullptr, kCancelled,
       updater::DownloadFailureText(ERROR_HTTP_REDIRECT_FAILED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(ManifestText(c.manifest), "说明");
    Session run;
    drv::MessageBoxInfo prompt = run.StartToPrompt();
    ASSERT_TRUE(prompt);
    if (c.tamper) c.tamper();
    const Tree before = TreeOf(run.install.Dir());
    ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
    HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
    ASSERT_NE(updater, nullptr);
    if (c.caption.empty()) {
      ASSERT_TRUE(run.app.WaitExit(kRunBound)) << "the program did not end";
      EXPECT_EQ(run.install.Read("vouched\\new.txt"), "vouched");
      continue;
    }
    EXPECT_TRUE(WaitCaption(updater, base + c.caption)) << QuickText(updater);
    ASSERT_TRUE(drv::Settle(updater));
    EXPECT_EQ(QuickText(updater), base + c.caption);
    if (!c.footer.empty()) {
      EXPECT_EQ(drv::Text(drv::Control(updater, kFooterLabel)), c.footer);
    }
    EXPECT_TRUE(run.app.Running());
    EXPECT_EQ(Differences(before, TreeOf(run.install.Dir())), std::vector<std::string>{});
  }
}

// A build without a signing key offers nothing, and its updater says why once.
TEST(Updater, BuildWithoutAKeyInstallsNothing) {
  const std::string package = PackageBytes({{"unkeyed/new.txt", "unkeyed"}});
  ASSERT_TRUE(testhttp::PutFile("update-e2e/nokey/pkg.zip", package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("nokey/pkg.zip")}), "说明");
  // The keyed program announces the update; the updater without a key starts nothing.
  Session run(Server::Local, Server::NoKey);
  drv::MessageBoxInfo prompt = run.StartToPrompt();
  ASSERT_TRUE(prompt);
  const Tree before = TreeOf(run.install.Dir());
  size_t requestsBefore = RequestedPaths("/update-e2e/nokey/").size();
  ASSERT_TRUE(drv::Answer(prompt.box, IDYES));
  HWND updater = run.app.Wait(drv::Match().Prefix(kBaseTitle));
  ASSERT_NE(updater, nullptr);
  const std::string caption = std::string(kBaseTitle) + updater::kNoKeyRefusal;
  EXPECT_TRUE(WaitCaption(updater, caption));
  ASSERT_TRUE(drv::Settle(updater));
  EXPECT_EQ(QuickText(updater), caption);
  EXPECT_FALSE(run.app.FindMessageBox()) << "the refusal is said in the window, not in boxes";
  EXPECT_EQ(RequestedPaths("/update-e2e/nokey/").size(), requestsBefore);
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
    EXPECT_LT(LongestUnanswered(main, tk::kUpdateFetchBoundMs + 2000), 1000u);
    EXPECT_FALSE(run.app.FindMessageBox()) << "an update was offered";
    EXPECT_TRUE(drv::IsEnabled(main));
    EXPECT_TRUE(run.app.Running());
  }
}

// A download that fails says why below the cancelled caption, and leaves no partial file that
// could not be continued.
TEST(Updater, FailedDownloadsSayWhy) {
  const std::string package = PackageBytes({{"failed/new.txt", testhttp::Pattern(100000, 3)}});
  ASSERT_TRUE(testhttp::PutFile("update-e2e/fail/pkg.zip", package));
  struct Case {
    const char* what;
    std::string path;     // package address on the server
    std::string name;     // its file name
    const char* reason;   // part of the footer's text
    bool partialKept;     // a partial file that can be continued stays
  };
  const Case cases[] = {
      {"not found", "/update-e2e/fail/missing.zip", "missing.zip", "没有更新包", false},
      {"server error", "/status/500", "500", "服务器出错", false},
      {"connection lost", "/drop/20000/update-e2e/fail/pkg.zip", "pkg.zip", "连接中断", true},
      {"stalled", "/stall/120/update-e2e/fail/pkg.zip", "pkg.zip", "30秒", false},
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
    std::string footer = drv::Text(drv::Control(updater, kFooterLabel));
    EXPECT_NE(footer.find(c.reason), std::string::npos) << footer;
    EXPECT_EQ(QuickText(updater), cancelled);
    EXPECT_FALSE(run.install.Exists(c.name));
    EXPECT_EQ(run.install.Exists(c.name + tk::kPartialSuffix), c.partialKept);
    EXPECT_FALSE(run.install.Exists("failed"));
  }
}

// A partial download whose server file has changed since is fetched again from its start:
// the validator saved with the partial file goes out as If-Range, and the server's whole new
// file is installed.
TEST(Updater, ResumedDownloadOfAChangedFileStartsOver) {
  const std::string first = PackageBytes({{"resumed/new.txt", testhttp::Pattern(200000, 11)}});
  const std::string second = PackageBytes({{"resumed/new.txt", testhttp::Pattern(200000, 12)}});
  ASSERT_TRUE(testhttp::PutFile("update-e2e/resume/pkg.zip", first));
  // The first attempt breaks half-way and keeps its partial file.
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(first),
                        testhttp::Url("/drop/100000/update-e2e/resume/pkg.zip")}),
          "说明");
  Session run;
  {
    HWND updater = run.AcceptUpdate();
    ASSERT_NE(updater, nullptr);
    ASSERT_TRUE(WaitCaption(updater, std::string(kBaseTitle) + kCancelled)) << QuickText(updater);
    run.app.Kill();
    ASSERT_TRUE(run.app.WaitExit());
  }
  ASSERT_TRUE(run.install.Exists(std::string("pkg.zip") + tk::kPartialSuffix));
  // The maker publishes another package under the same address.
  Sleep(1100);  // a new modification time, so a new validator
  ASSERT_TRUE(testhttp::PutFile("update-e2e/resume/pkg.zip", second));
  // No query to tell this run's requests apart: the name in the address is the package's.
  const std::string path = "/update-e2e/resume/pkg.zip";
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
  EXPECT_EQ(run.install.Read("resumed\\new.txt"), testhttp::Pattern(200000, 12));
  std::vector<testhttp::LoggedRequest> requests = testhttp::RequestsFor(path);
  ASSERT_EQ(requests.size(), requestsBefore + 1);
  EXPECT_NE(requests.back().range, "-") << "the partial file was not offered for resuming";
  EXPECT_NE(requests.back().ifRange, "-") << "no validator sent";
  EXPECT_EQ(requests.back().status, "200") << "the changed file was not sent whole";
}

// After an update the next start removes what the update left in the program folder: the
// package, its partial download, the clean-up script and any staging folder.
TEST(UpdateCheck, NextStartRemovesUpdateLeftovers) {
  const std::string package = PackageBytes({{"left/new.txt", "new"}});
  ASSERT_TRUE(testhttp::PutFile("update-e2e/left/pkg.zip", package));
  Publish(ManifestText({"1.1", "1.2", "no", "none", "", Sha256Of(package), PackageUrl("left/pkg.zip")}), "说明");
  Session run;
  ASSERT_NE(run.AcceptUpdate(), nullptr);
  ASSERT_TRUE(run.app.WaitExit(kRunBound));
  // The shell stand-in never runs the script: everything it would delete is still there.
  ASSERT_TRUE(run.install.Exists("tem.vbs"));
  ASSERT_TRUE(run.install.Exists("pkg.zip"));
  ASSERT_TRUE(run.install.Write(std::string("pkg.zip") + tk::kPartialSuffix, "partial"));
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
  EXPECT_FALSE(run.install.Exists("pkg.zip"));
  EXPECT_FALSE(run.install.Exists(std::string("pkg.zip") + tk::kPartialSuffix));
  EXPECT_FALSE(run.install.Exists(staging));
  EXPECT_EQ(run.install.Read("left\\new.txt"), "new");
  EXPECT_EQ(run.install.Read("unrelated.zip"), "kept");
  second.Kill();
}

// A full disk: the program folder on the tests' 6 MB tmpfs. A package larger than the free
// space is not downloaded; one whose entries need more than the free space is not unpacked.
// Either way the window says "磁盘空间不足" and no partial file is left.
TEST(Updater, FullDiskWritesNothing) {
  const std::string disk = testhttp::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
  const std::string big = PackageBytes({{"big/new.bin", testhttp::Pattern(6 << 20, 31)}});  // does not compress
  const std::string deep = PackageBytes({{"deep/zeros.bin", std::string(40 << 20, '\0')}});  // 40 MB unpacked
  ASSERT_TRUE(testhttp::PutFile("update-e2e/full/big.zip", big));
  ASSERT_TRUE(testhttp::PutFile("update-e2e/full/deep.zip", deep));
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
        EXPECT_NE(drv::Text(drv::Control(updater, kFooterLabel)).find(updater::kNoSpace), std::string::npos);
      }
      Tree after = TreeOf(dir);
      after.erase(c.name);  // a package that fitted stays, whole, for the next attempt
      EXPECT_EQ(Differences(before, after), std::vector<std::string>{});
      EXPECT_FALSE(drv::FileExists(dir + "\\" + c.name + tk::kPartialSuffix));
      app.Kill();
      app.WaitExit();
    }
    drv::RemovePath(dir);
  }
}

}  // namespace
