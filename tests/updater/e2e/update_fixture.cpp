// The update end-to-end fixture: the shell "open" stand-in, the server side, the program under
// test and what its updater window showed.
#include "tests/updater/e2e/update_fixture.h"

#include "protocol/update_files.h"
#include "toolkit/base/text.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/http_fixture.h"
#include "tests/support/update_signing.h"
#include "protocol/update_files.h"
#include "protocol/update_rules.h"
#include "toolkit/net/crypto.h"
#include "updater/flow/updater_window.h"

namespace update_e2e {

std::string Variant(const std::string& relative) {
  return drv::JoinPath(drv::EnvVar("REPLIQO_UPDATE_VARIANTS"), relative);
}

std::string Site() {
  std::string site = testhttp::Env("REPLIQO_TEST_SITE");
  return site.empty() || site.back() == '/' ? site : site + "/";
}

std::string ServerFolder() { return Site() + "Software/Repliqo/sd/"; }

std::string Packages(const std::string& relative) { return Site() + "update-e2e/" + relative; }

std::string PackageUrl(const std::string& path) { return testhttp::Url("/" + Packages(path)); }

// ---- Shell "open" stand-in --------------------------------------------------------------

// Points the classes of web addresses and of .vbs scripts at the logger for the whole run
// and puts the prefix's own entries back afterwards. The original value is parked beside
// the override, so a run that died half-way is repaired by the next one.
namespace {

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

}  // namespace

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

namespace {

// The packages PackageBytes made, by digest: their size and their entries' bytes together.
std::map<std::string, std::pair<size_t, size_t>>& MadePackages() {
  static std::map<std::string, std::pair<size_t, size_t>> made;
  return made;
}

}  // namespace

std::string ManifestText(const ManifestFields& m) {
  std::string text = "/oldversion=" + m.oldVersion + "/newversion=" + m.newVersion + "/Popup=" + m.popup +
                     "/Url=" + m.url + "/Notice=" + m.notice + "/";
  if (!m.sha256.empty()) text += "Sha256=" + m.sha256 + "/";
  auto made = MadePackages().find(m.sha256);
  std::string size = m.size, unpacked = m.unpacked;
  if (size.empty()) size = made != MadePackages().end() ? std::to_string(made->second.first) : "1000";
  if (unpacked.empty()) unpacked = made != MadePackages().end() ? std::to_string(made->second.second) : "1000";
  text += "Size=" + size + "/Unpacked=" + unpacked + "/";
  if (!m.expires.empty()) text += "Expires=" + m.expires + "/";
  return text + "Upurl=" + m.upurl + "///";
}

std::string ServerFile(const std::string& name) {
  std::string path = testhttp::Root() + "\\" + ServerFolder() + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void PublishSigned(const std::string& name, const std::string& bytes) {
  std::string signature = testsign::SignFile(name, bytes);
  ASSERT_EQ(signature.size(), 128u) << "the test key cannot sign";
  ASSERT_TRUE(testhttp::PutFile(ServerFolder() + name, bytes));
  ASSERT_TRUE(testhttp::PutFile(ServerFolder() + name + ".sig", signature));
}

void Publish(const std::string& manifest, const std::string& notes) {
  std::string text = manifest;
  if (text.find("/Notes=") == std::string::npos) {
    size_t at = text.find("/Upurl=");
    std::string field = "Notes=" + Sha256Of(notes) + "/";
    if (at == std::string::npos) text += (text.empty() || text.back() != '/' ? "/" : "") + field;
    else text.insert(at + 1, field);
  }
  PublishSigned("date.txt", text);
  PublishSigned("update.txt", notes);
}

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

size_t NotesRequests() { return RequestedPaths("/" + ServerFolder() + "update.txt").size(); }

size_t ManifestRequests() { return RequestedPaths("/" + ServerFolder() + "date.txt").size(); }

std::string Downloaded(const std::string& packageUrl) {
  return std::string(tk::kDownloadFolder) + "\\" + tk::DownloadNameOf(packageUrl);
}

std::string UpdateLog(const drv::Installation& install) { return install.Read(tk::kUpdateLogName); }

std::string NewRelease() {
  static const std::string bytes = drv::ReadFileBytes(Variant("v12\\Repliqo.exe"));
  return bytes;
}

std::string BrokenRelease() {
  static const std::string bytes = drv::ReadFileBytes(Variant("broken\\Repliqo.exe"));
  return bytes;
}

// A ZIP archive; with `exactSize` an archive comment pads it to exactly that many bytes.
std::string PackageBytes(const std::vector<ZipEntry>& entries, size_t exactSize) {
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
  size_t unpacked = 0;
  for (const ZipEntry& e : entries) unpacked += e.data.size();
  MadePackages()[Sha256Of(bytes)] = {bytes.size(), unpacked};
  return bytes;
}

// ---- The program under test -------------------------------------------------------------

const char* VariantName(Server server) {
  switch (server) {
    case Server::Closed: return "closed";
    case Server::Silent: return "silent";
    case Server::Trickle: return "trickle";
    case Server::NoKey: return "nokey";
    case Server::Https: return "https";
    case Server::HttpsOtherName: return "https_othername";
    case Server::HttpsExpired: return "https_expired";
    case Server::HttpsUntrusted: return "https_untrusted";
    case Server::HttpsToHttp: return "https_to_http";
    case Server::Nginx: return "nginx";
    default: return "local";
  }
}

Session::Session(Server server, Server updaterServer) {
  std::string exe = Variant(std::string(VariantName(server)) + "\\Repliqo.exe");
  std::string dll = Variant(std::string(VariantName(updaterServer)) + "\\update.dll");
  const std::string engine = drv::EnvVar("REPLIQO_TEST_ENGINE");
  ok = install.Ok() && CopyFileA(exe.c_str(), install.Path("Repliqo.exe").c_str(), FALSE) &&
       CopyFileA(dll.c_str(), install.Path("bin\\update.dll").c_str(), FALSE) &&
       CopyFileA(engine.c_str(), install.Path("xldl.dll").c_str(), FALSE);
  drv::RemovePath(ShellOpenLog::LogPath());
}

namespace {

// Processes whose program file lies in the folder, but `except`.
std::vector<DWORD> ProcessesIn(const std::wstring& folder, DWORD except) {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const std::wstring prefix = folder + L"\\";
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == except || entry.th32ProcessID == GetCurrentProcessId()) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(process, 0, path, &size) && size > prefix.size() &&
        _wcsnicmp(path, prefix.c_str(), prefix.size()) == 0)
      found.push_back(entry.th32ProcessID);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}
std::vector<DWORD> ProcessesIn(const std::string& folder, DWORD except) {
  return ProcessesIn(tk::WideFrom936(folder), except);
}

struct WindowSearch {
  std::vector<DWORD> processes;
  HWND found = nullptr;
};

BOOL CALLBACK FindMainOf(HWND hwnd, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  // Shown or not: the program hides its window while no chat window is under the centre.
  if (std::find(search->processes.begin(), search->processes.end(), process) == search->processes.end()) return TRUE;
  std::string caption = QuickText(hwnd);
  if (caption.compare(0, std::strlen(drv::kMainCaptionPrefix), drv::kMainCaptionPrefix) != 0) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

void EndProgramsIn(const std::wstring& folder) {
  for (DWORD pid : ProcessesIn(folder, 0)) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process) continue;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
}

Session::~Session() { EndProgramsIn(tk::WideFrom936(install.Dir())); }

HWND Session::WaitRestartedMainWindow(DWORD timeoutMs) {
  HWND found = nullptr;
  drv::WaitUntil(
      [&] {
        WindowSearch search;
        search.processes = ProcessesIn(install.Dir(), app.ProcessId());
        if (!search.processes.empty()) EnumWindows(FindMainOf, reinterpret_cast<LPARAM>(&search));
        found = search.found;
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

HWND Session::MainWindow() const { return app.Find(drv::Match().Prefix(drv::kMainCaptionPrefix).AnyVisibility()); }

drv::MessageBoxInfo Session::StartToPrompt() {
  EXPECT_TRUE(ok);
  if (!ok || !app.Start(install)) return {};
  drv::MessageBoxInfo box = app.WaitMessageBox();
  EXPECT_TRUE(box) << "no update prompt";
  return box;
}

HWND Session::AcceptUpdate() {
  drv::MessageBoxInfo box = StartToPrompt();
  if (!box) return nullptr;
  EXPECT_EQ(box.title, kPromptTitle);
  EXPECT_TRUE(drv::Answer(box.box, IDYES));
  HWND updater = app.Wait(drv::Match().Prefix(kBaseTitle));
  EXPECT_NE(updater, nullptr) << "no updater window";
  return updater;
}

// The caption without a round trip: the updater's thread is busy during the installation.
std::string QuickText(HWND hwnd) { return drv::StoredCaption(hwnd); }

bool WaitCaption(HWND window, const std::string& caption, DWORD timeoutMs) {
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

Observation Watch(drv::App& app, HWND window) {
  Observation seen;
  const int labels[] = {updater::kSizeLabel,    updater::kSpeedLabel,   updater::kDownloadedLabel,
                        updater::kSourcesLabel, updater::kPercentLabel, updater::kP2pLabel};
  auto note = [](std::vector<std::string>& list, const std::string& text) {
    if (list.empty() || list.back() != text) list.push_back(text);
  };
  ULONGLONG deadline = GetTickCount64() + kRunBound;
  while (app.Running() && GetTickCount64() < deadline) {
    std::string caption = QuickText(window);
    if (IsWindow(window) && !caption.empty()) note(seen.captions, caption);
    for (int id : labels) {
      HWND label = GetDlgItem(window, id);
      if (!label) continue;
      std::string text = QuickText(label);
      // A read that races the end of the process finds no window rather than an empty label.
      if (IsWindow(label)) note(seen.labels[id], text);
    }
    if (caption == std::string(kBaseTitle) + kDownloading) {
      HWND percent = GetDlgItem(window, updater::kPercentLabel);
      std::string before = QuickText(percent);
      DWORD_PTR bar = 0;
      if (SendMessageTimeoutA(GetDlgItem(window, updater::kProgressBar), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 500,
                              &bar) &&
          QuickText(percent) == before)
        seen.bars.push_back({before, static_cast<int>(bar)});
    }
    Sleep(5);
  }
  seen.ended = !app.Running();
  return seen;
}

namespace {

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

}  // namespace

Tree TreeOf(const std::string& root) {
  Tree tree;
  AddTree(root, "", tree);
  return tree;
}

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

bool IsHidden(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}

// The script's bytes: UTF-16 after a byte-order mark, so that any folder name survives.
std::string CleanupScript(const std::string& directory, const std::string& packageName) {
  const std::string text = "  Dim fso\r\n"
                           "  Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                           "  Wscript.Sleep(1000)\r\n"
                           "  fso.DeleteFile(\"" + directory + packageName + "\")\r\n"
                           "  fso.DeleteFile(\"" + directory + "tem.vbs\")";
  return tk::CleanupScriptBytes(tk::WideFrom936(text));
}

}  // namespace update_e2e
