// The installation's journal on disk: a process ended after any move of a 3,000-file
// installation leaves, at the next start, every file either old or new and none missing; the
// user's own files in a package are installed only where the user has none; a package that
// unpacks to more than it announced writes nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/update_files.h"
#include "tests/support/zip_builder.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "updater/flow/extract.h"
#include "updater/flow/install_log.h"
#include "updater/flow/update_messages.h"

namespace {

std::wstring W(const std::string& path) { return tk::WideFrom936(path); }
std::string Read(const std::string& path) { return tk::ReadWholeFile(W(path)); }
bool Write(const std::string& path, const std::string& bytes) { return tk::WriteWholeFile(W(path), bytes); }
bool ReadExisting(const std::string& path, std::string* bytes) { return tk::ReadExistingFile(W(path), bytes); }

constexpr int kFiles = 3000;
constexpr char kStopAfterVariable[] = "REPLIQO_TEST_STOP_AFTER_MOVES";
constexpr char kTargetVariable[] = "REPLIQO_TEST_INSTALL_TARGET";

std::string Work(const std::string& name) {
  const char* work = std::getenv("REPLIQO_WORK");
  return std::string(work ? work : ".") + "\\" + name;
}

std::string OldBytes(int i) { return "old " + std::to_string(i); }
std::string NewBytes(int i) { return "new release, file " + std::to_string(i); }
std::string FileName(int i) { return "f\\" + std::to_string(i % 30) + "\\file" + std::to_string(i) + ".txt"; }

std::string Package() {
  static const std::string path = [] {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < kFiles; ++i) entries.push_back({FileName(i), NewBytes(i)});
    std::string p = Work("journal-package.zip");
    EXPECT_TRUE(WriteZip(p, entries));
    return p;
  }();
  return path;
}

// The old release: every file of the package, and one of the user's beside them in each
// folder, so that no folder is swapped whole and every file moves by itself.
void MakeOldRelease(const std::string& target) {
  tk::RemoveFolderTree(tk::WideFrom936(target));
  for (int i = 0; i < kFiles; ++i) {
    std::string path = target + "\\" + FileName(i);
    if (i < 30) {
      CreateDirectoryA(target.c_str(), nullptr);
      CreateDirectoryA((target + "\\f").c_str(), nullptr);
      CreateDirectoryA((target + "\\f\\" + std::to_string(i)).c_str(), nullptr);
      ASSERT_TRUE(Write(target + "\\f\\" + std::to_string(i) + "\\mine.txt", "mine"));
    }
    ASSERT_TRUE(Write(path, OldBytes(i)));
  }
}

constexpr char kPackageVariable[] = "REPLIQO_TEST_INSTALL_PACKAGE";

void StopHere(size_t moves) {
  static const size_t stopAfter = std::strtoul(std::getenv(kStopAfterVariable), nullptr, 10);
  if (moves >= stopAfter) TerminateProcess(GetCurrentProcess(), 3);
}

// The installation the test below ends: when this program is started as its child, it
// installs (until the hook ends it) before any test runs, and ends.
[[maybe_unused]] const bool kRanAsChild = [] {
  if (!std::getenv(kStopAfterVariable) || !std::getenv(kPackageVariable) || !std::getenv(kTargetVariable))
    return false;
  updater::SetMoveHook(StopHere);
  updater::ExtractPackage(W(std::getenv(kPackageVariable)), W(std::getenv(kTargetVariable)));
  ExitProcess(0);
}();

// Runs this test program as a child that installs until the N-th move and then ends.
DWORD RunChild(const std::string& target, size_t stopAfter) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SetEnvironmentVariableA(kStopAfterVariable, std::to_string(stopAfter).c_str());
  SetEnvironmentVariableA(kTargetVariable, target.c_str());
  SetEnvironmentVariableA(kPackageVariable, Package().c_str());
  std::string command = std::string("\"") + self + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kStopAfterVariable, nullptr);
  SetEnvironmentVariableA(kTargetVariable, nullptr);
  SetEnvironmentVariableA(kPackageVariable, nullptr);
  if (!started) return static_cast<DWORD>(-1);
  WaitForSingleObject(pi.hProcess, 300000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(InstallJournal, EveryMomentOfAProcessEndLeavesOldOrNew) {
  ASSERT_FALSE(Package().empty());
  const std::string target = Work("journal-target");
  // Each file moves twice (the old one aside, the new one in): the first move, the middle of a
  // file's pair, half-way, the last move (not yet committed), and past the last one (then the
  // release is new).
  const size_t moments[] = {1, 2, 3, 1001, 3000, 5999, 6000, 100000};
  for (size_t stopAfter : moments) {
    SCOPED_TRACE("ended after move " + std::to_string(stopAfter));
    MakeOldRelease(target);
    DWORD code = RunChild(target, stopAfter);
    ASSERT_NE(code, static_cast<DWORD>(-1));
    // The next start settles what the installation left.
    tk::RemoveStagingFolders(tk::WideFrom936(target + "\\"));
    int olds = 0, news = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes;
      ASSERT_TRUE(ReadExisting(target + "\\" + FileName(i), &bytes));
      if (bytes == OldBytes(i)) ++olds;
      else if (bytes == NewBytes(i)) ++news;
      else ADD_FAILURE() << FileName(i) << " is missing or damaged: \"" << bytes << "\"";
    }
    // A release is never left half-installed: taken back unless it had committed.
    EXPECT_TRUE(olds == kFiles || news == kFiles) << olds << " old, " << news << " new";
    EXPECT_EQ(news == kFiles, stopAfter > 6000u) << olds << " old, " << news << " new";
    for (int folder = 0; folder < 30; ++folder)
      EXPECT_EQ(Read(target + "\\f\\" + std::to_string(folder) + "\\mine.txt"), "mine");
    // Nothing of the installation stays behind.
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((target + "\\" + tk::kStagingPrefix + "*").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "a staging folder is left";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
  tk::RemoveFolderTree(tk::WideFrom936(target));
}

// A staging folder whose journal is still held (an updater at work) is left alone.
TEST(InstallJournal, LiveInstallationIsLeftAlone) {
  const std::string target = Work("journal-live");
  tk::RemoveFolderTree(tk::WideFrom936(target));
  CreateDirectoryA(target.c_str(), nullptr);
  const std::string staging = target + "\\" + tk::kStagingPrefix + "1";
  CreateDirectoryA(staging.c_str(), nullptr);
  ASSERT_TRUE(Write(staging + "\\old.txt", "old"));
  {
    tk::InstallJournal journal;
    ASSERT_TRUE(journal.Open(tk::WideFrom936(staging)));
    tk::RemoveStagingFolders(tk::WideFrom936(target + "\\"));
    EXPECT_EQ(Read(staging + "\\old.txt"), "old");
  }
  tk::RemoveStagingFolders(tk::WideFrom936(target + "\\"));
  EXPECT_EQ(GetFileAttributesA(staging.c_str()), INVALID_FILE_ATTRIBUTES);
  tk::RemoveFolderTree(tk::WideFrom936(target));
}

// A proved installation hands its replaced files over: they stay, out of the way, while the
// updater holds the journal, and the next settling removes them and keeps the new release,
// the user's file beside it untouched.
TEST(InstallJournal, HandedOverStagingIsRemovedByTheNextStartKeepingTheNewRelease) {
  const std::string target = Work("hand-over");
  tk::RemoveFolderTree(W(target));
  CreateDirectoryA(target.c_str(), nullptr);
  CreateDirectoryA((target + "\\lib").c_str(), nullptr);
  CreateDirectoryA((target + "\\res").c_str(), nullptr);
  ASSERT_TRUE(Write(target + "\\Repliqo.exe", "old program"));
  ASSERT_TRUE(Write(target + "\\lib\\a.dll", "old a"));
  ASSERT_TRUE(Write(target + "\\lib\\mine.txt", "mine"));  // not the package's: lib's files move one by one
  ASSERT_TRUE(Write(target + "\\res\\r.bin", "old r"));     // all the package's: res is swapped whole
  const std::string package = Work("hand-over.zip");
  ASSERT_TRUE(WriteZip(package, {{"Repliqo.exe", "new program"}, {"lib/a.dll", "new a"}, {"res/r.bin", "new r"}}));
  const std::wstring folder = W(target + "\\");
  updater::ExtractResult result = updater::ExtractPackage(W(package), W(target));
  ASSERT_TRUE(result.ok) << result.error;
  // While the updater proves the new release, a start leaves the folder alone.
  EXPECT_TRUE(tk::RemoveStagingFolders(folder));
  updater::HandOver(result);
  EXPECT_FALSE(result.staging);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((target + "\\" + tk::kStagingPrefix + "*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE) << "handed over, the replaced files stay for the next start";
  FindClose(find);
  EXPECT_FALSE(tk::RemoveStagingFolders(folder)) << "the next start leaves no staging folder";
  for (const auto& [path, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"Repliqo.exe", "new program"}, {"lib\\a.dll", "new a"}, {"lib\\mine.txt", "mine"}, {"res\\r.bin", "new r"}})
    EXPECT_EQ(Read(target + "\\" + path), bytes) << path;
  tk::RemoveFolderTree(W(target));
}

// The user's settings and thesaurus in a package go only where the user has none; the
// program's files beside them are installed.
TEST(ExtractPackage, UserFilesAreInstalledOnlyWhereMissing) {
  const std::string target = Work("user-files");
  tk::RemoveFolderTree(tk::WideFrom936(target));
  CreateDirectoryA(target.c_str(), nullptr);
  CreateDirectoryA((target + "\\data").c_str(), nullptr);
  CreateDirectoryA((target + "\\bin").c_str(), nullptr);
  ASSERT_TRUE(Write(target + "\\config.ini", "[系统配置]\r\nmine=1\r\n"));
  ASSERT_TRUE(Write(target + "\\data\\Thesaurus.db", "the user's thesaurus"));
  ASSERT_TRUE(Write(target + "\\Repliqo.exe", "old program"));
  const std::string package = Work("user-files.zip");
  ASSERT_TRUE(WriteZip(package, {{"Repliqo.exe", "new program"},
                                 {"config.ini", "[系统配置]\r\nfrom=package\r\n"},
                                 {"data/Thesaurus.db", "the maker's sample"},
                                 {"data/Sample.db", "a new sample"},
                                 {"bin/config.ini", "Process ID=0"},
                                 {"bin/update.dll", "new updater"}}));
  updater::ExtractResult result = updater::ExtractPackage(W(package), W(target));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(Read(target + "\\config.ini"), "[系统配置]\r\nmine=1\r\n");
  EXPECT_EQ(Read(target + "\\data\\Thesaurus.db"), "the user's thesaurus");
  EXPECT_EQ(Read(target + "\\Repliqo.exe"), "new program");
  EXPECT_EQ(Read(target + "\\bin\\update.dll"), "new updater");
  // Where the user has none, the package's copy is his first one.
  EXPECT_EQ(Read(target + "\\data\\Sample.db"), "a new sample");
  EXPECT_EQ(Read(target + "\\bin\\config.ini"), "Process ID=0");
  EXPECT_EQ(result.kept, (std::vector<std::string>{"config.ini", "data\\Thesaurus.db"}));
  updater::RemoveLeftover(result);
  tk::RemoveFolderTree(tk::WideFrom936(target));
}

// A release that did not prove itself is taken back from the journal: the old files byte for
// byte, the new ones gone, the staging folder with them.
TEST(ExtractPackage, TakeBackRestoresTheOldRelease) {
  const std::string target = Work("take-back");
  MakeOldRelease(target);
  updater::ExtractResult result = updater::ExtractPackage(W(Package()), W(target));
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(Read(target + "\\" + FileName(7)), NewBytes(7));
  updater::TakeBack(result);
  for (int i = 0; i < kFiles; ++i) ASSERT_EQ(Read(target + "\\" + FileName(i)), OldBytes(i)) << FileName(i);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((target + "\\" + tk::kStagingPrefix + "*").c_str(), &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "a staging folder is left";
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  tk::RemoveFolderTree(W(target));
}

// A package whose entries add up to more than the manifest's "/Unpacked=" is refused before
// anything is written, whatever its entries say about themselves.
TEST(ExtractPackage, MoreThanTheAnnouncedUnpackedSizeWritesNothing) {
  const std::string target = Work("unpacked-bound");
  tk::RemoveFolderTree(tk::WideFrom936(target));
  CreateDirectoryA(target.c_str(), nullptr);
  const std::string package = Work("unpacked-bound.zip");
  ASSERT_TRUE(WriteZip(package, {{"a.bin", std::string(5000, 'a')}, {"b.bin", std::string(5000, 'b')}}));
  updater::ExtractResult refused = updater::ExtractPackage(W(package), W(target), {}, 9999);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, updater::kTooLargeUnpacked);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((target + "\\*").c_str(), &found);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do entries += std::string(found.cFileName) != "." && std::string(found.cFileName) != "..";
    while (FindNextFileA(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(entries, 0) << "something was written";
  updater::ExtractResult exact = updater::ExtractPackage(W(package), W(target), {}, 10000);
  EXPECT_TRUE(exact.ok) << exact.error;
  tk::RemoveFolderTree(tk::WideFrom936(target));
}

}  // namespace
