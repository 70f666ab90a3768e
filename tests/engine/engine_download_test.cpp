// The download engine against the local HTTP server, through its exports.
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "protocol/task_states.h"
#include "engine/transfer_bounds.h"
#include "engine/xldl.h"
#include "tests/support/http_fixture.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "tests/support/wide_path.h"

using testsupport::W;

namespace {

std::wstring Wide(const std::string& ansi) { return tk::WideFrom936(ansi); }

std::string Ansi(const wchar_t* wide, size_t units) { return tk::To936(std::wstring(wide, std::find(wide, wide + units, L'\0'))); }

template <size_t N>
void Put(wchar_t (&field)[N], const std::string& ansi) {
  std::wstring w = Wide(ansi);
  std::memcpy(field, w.c_str(), std::min(w.size() + 1, N) * sizeof(wchar_t));
}

struct TaskOptions {
  bool resume = true;
  bool disableAutoRename = true;
  int64_t expectedSize = 0;
  int32_t deadlineMs = 0;
};

// A parameter record in a block of the caller's size, as the updater lays it out.
std::unique_ptr<xl::TaskParam> MakeParam(const std::string& url, const std::string& fileName,
                                         const std::string& saveDir, TaskOptions options = {}) {
  std::unique_ptr<xl::TaskParam> p(new xl::TaskParam());
  std::memset(p.get(), 0, sizeof *p);
  Put(p->szTaskUrl, url);
  Put(p->szFilename, fileName);
  Put(p->szSavePath, saveDir);
  p->nReserved1 = 5;
  p->DisableAutoRename = options.disableAutoRename;
  p->IsResume = options.resume;
  p->nExpectedSize = options.expectedSize;
  p->nDeadlineMs = options.deadlineMs;
  return p;
}

// An empty folder of the test's working folder.
std::string SaveDir(const std::string& name) {
  std::string dir = testhttp::Env("REPLIQO_WORK") + "\\" + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return dir;
}

struct Outcome {
  std::vector<int> states;  // distinct states in the order seen
  xl::TaskInfo last;
};

// Polls the task until it completes or fails (generous bound against a hang).
Outcome RunToEnd(HANDLE task) {
  Outcome out;
  std::memset(&out.last, 0, sizeof out.last);
  EXPECT_TRUE(XL_StartTask(task));
  for (int i = 0; i < 12000; ++i) {
    if (!XL_QueryTaskInfoEx(task, &out.last)) {
      ADD_FAILURE() << "query refused";
      break;
    }
    if (out.states.empty() || out.states.back() != out.last.stat) out.states.push_back(out.last.stat);
    if (out.last.stat == xl::kStateComplete || out.last.stat == xl::kStateFailed) return out;
    Sleep(10);
  }
  ADD_FAILURE() << "task did not end";
  return out;
}

Outcome Download(const std::string& url, const std::string& name, const std::string& dir, TaskOptions options = {}) {
  auto param = MakeParam(url, name, dir, options);
  HANDLE task = XL_CreateTask(param.get());
  EXPECT_NE(task, nullptr);
  if (!task) return Outcome{};
  return RunToEnd(task);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Engine : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(XL_Init()); }
};

// A task that knows its file's size takes exactly that many bytes: a server that announces
// or sends another size is refused with nothing of the body kept (an endless one too, as
// soon as it passes the size), and a deadline ends a server that drips its bytes.
TEST_F(Engine, ExpectedSizeAndDeadlineBoundTheDownload) {
  const std::string bytes = testhttp::Pattern(300000, 5);
  ASSERT_TRUE(testhttp::PutFile("engine/sized.bin", bytes));
  const int64_t size = static_cast<int64_t>(bytes.size());
  struct Case {
    const char* what;
    std::string path;
    int64_t expectedSize;
    int32_t deadlineMs;
    int32_t failCode;  // 0: completes
  };
  const Case cases[] = {
      {"exact size", "/engine/sized.bin", size, 0, 0},
      {"announced longer", "/engine/sized.bin", size - 1, 0, xl::kFailSizeMismatch},
      {"announced shorter", "/engine/sized.bin", size + 1, 0, xl::kFailSizeMismatch},
      {"endless body", "/endless/512/engine/sized.bin", size, 0, xl::kFailSizeMismatch},
      {"endless body, its start matching", "/endless/512/engine/sized.bin", size + 4096, 0, xl::kFailSizeMismatch},
      {"a byte a second", "/trickle/1/engine/sized.bin", size, 3000, xl::kFailDeadline},
      {"a deadline met", "/engine/sized.bin", size, 60000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = SaveDir("sized");
    TaskOptions options;
    options.expectedSize = c.expectedSize;
    options.deadlineMs = c.deadlineMs;
    ULONGLONG started = GetTickCount64();
    Outcome out = Download(testhttp::Url(c.path), "sized.bin", dir, options);
    ULONGLONG took = GetTickCount64() - started;
    if (c.failCode == 0) {
      EXPECT_EQ(out.last.stat, xl::kStateComplete);
      EXPECT_EQ(tk::ReadWholeFile(tk::WideFrom936(dir + "\\sized.bin")), bytes);
      continue;
    }
    EXPECT_EQ(out.last.stat, xl::kStateFailed);
    EXPECT_EQ(out.last.fail_code, c.failCode);
    EXPECT_FALSE(Exists(dir + "\\sized.bin"));
    EXPECT_FALSE(Exists(dir + "\\sized.bin.part")) << "bytes of a refused body kept";
    EXPECT_LE(out.last.nTotalDownload, c.expectedSize) << "more written than the size";
    if (c.deadlineMs) {
      EXPECT_GE(took, static_cast<ULONGLONG>(c.deadlineMs));
      EXPECT_LT(took, static_cast<ULONGLONG>(c.deadlineMs) + 5000) << "the deadline was not kept";
    }
  }
}

TEST_F(Engine, CompleteDownloadThroughPlainRedirectAndRangelessServers) {
  struct Case {
    const char* prefix;
    const char* name;
  } cases[] = {{"", "plain.bin"}, {"/redirect/302", "moved.bin"}, {"/redirect/301", "moved2.bin"},
               {"/norange", "whole.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = testhttp::Pattern(3 * 1024 * 1024 + 17, 1);
    ASSERT_TRUE(testhttp::PutFile(std::string("engine/") + c.name, bytes));
    std::string dir = SaveDir("complete");
    Outcome out = Download(testhttp::Url(std::string(c.prefix) + "/engine/" + c.name), c.name, dir);
    EXPECT_EQ(out.last.stat, xl::kStateComplete);
    EXPECT_EQ(out.last.fail_code, 0);
    // States run forward through requesting and downloading to complete.
    std::vector<int> order = {xl::kStateRequesting, xl::kStateDownloading, xl::kStateComplete};
    size_t at = 0;
    for (int s : out.states) {
      while (at < order.size() && order[at] != s) ++at;
      EXPECT_LT(at, order.size()) << "state " << s << " out of order";
    }
    EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\" + c.name)), bytes);
    EXPECT_FALSE(Exists(dir + "\\" + c.name + ".part"));
    EXPECT_EQ(out.last.nTotalSize, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(out.last.nTotalDownload, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(out.last.nDonationOrgin, static_cast<int64_t>(bytes.size()));
    EXPECT_FLOAT_EQ(out.last.fPercent, 1.0f);
    EXPECT_EQ(out.last.nSrcTotal, 1);
    EXPECT_EQ(out.last.nSrcUsing, 0);
    EXPECT_EQ(Ansi(out.last.szFilename, 260), c.name);
  }
}

TEST_F(Engine, ResumeAfterDropContinuesOrRestarts) {
  const int cut = 1000000;
  struct Case {
    const char* name;
    const char* retryPrefix;  // where the second run fetches from
    bool resume;
    const char* rangeAsked;   // Range of the second request, "-" for none
    const char* status;
  } cases[] = {
      {"resume.bin", "", true, "bytes=1000000-", "206"},
      {"norange.bin", "/norange", true, "bytes=1000000-", "200"},
      {"fresh.bin", "", false, "-", "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = testhttp::Pattern(2 * cut + 12345, 2);
    ASSERT_TRUE(testhttp::PutFile(std::string("engine/") + c.name, bytes));
    std::string dir = SaveDir("resume");
    TaskOptions options;
    options.resume = c.resume;

    Outcome first = Download(testhttp::Url("/drop/1000000/engine/" + std::string(c.name)), c.name, dir, options);
    EXPECT_EQ(first.last.stat, xl::kStateFailed);
    EXPECT_EQ(first.last.fail_code, xl::kFailShortBody);
    EXPECT_EQ(first.last.nTotalDownload, cut);
    EXPECT_FALSE(Exists(dir + "\\" + c.name)) << "an incomplete file must not take the final name";

    std::string retryPath = testhttp::Unique(std::string(c.retryPrefix) + "/engine/" + c.name);
    Outcome second = Download(testhttp::Url(retryPath), c.name, dir, options);
    EXPECT_EQ(second.last.stat, xl::kStateComplete);
    EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\" + c.name)), bytes);
    auto log = testhttp::RequestsFor(retryPath);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].range, c.rangeAsked);
    EXPECT_EQ(log[0].status, c.status);
  }
}

// A partial file is continued only under the validator the server gave for it: without one,
// or with one the server's file no longer has, the download starts over.
TEST_F(Engine, PartialFileWithoutAMatchingValidatorIsFetchedAgain) {
  std::string bytes = testhttp::Pattern(100000, 7);
  ASSERT_TRUE(testhttp::PutFile("engine/shrunk.bin", bytes));
  struct Case {
    const char* what;
    const wchar_t* validator;  // nullptr: none beside the partial file
    const char* logged;        // Range and status of the request
  } cases[] = {
      {"no validator", nullptr, "- 200"},
      {"stale validator", L"\"0-0\"", "bytes=150000- 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = SaveDir("shrunk");
    ASSERT_TRUE(tk::WriteWholeFile(W(dir + "\\shrunk.bin.part"), std::string(150000, 'x')));
    if (c.validator) {
      std::string v(reinterpret_cast<const char*>(c.validator), std::wcslen(c.validator) * sizeof(wchar_t));
      ASSERT_TRUE(tk::WriteWholeFile(W(dir + "\\shrunk.bin.part.validator"), v));
    }
    std::string path = testhttp::Unique("/engine/shrunk.bin");
    Outcome out = Download(testhttp::Url(path), "shrunk.bin", dir);
    EXPECT_EQ(out.last.stat, xl::kStateComplete);
    EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\shrunk.bin")), bytes);
    auto log = testhttp::RequestsFor(path);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].range + " " + log[0].status, c.logged);
    EXPECT_FALSE(Exists(dir + "\\shrunk.bin.part.validator")) << "a finished download keeps no validator";
  }
}

// The server's file changed between the interrupted download and its continuation: If-Range
// carries the old validator, the server sends its new file whole, and that is what is saved.
TEST_F(Engine, ChangedServerFileRestartsTheResumedDownload) {
  std::string before = testhttp::Pattern(300000, 21), after = testhttp::Pattern(300000, 22);
  ASSERT_TRUE(testhttp::PutFile("engine/changing.bin", before));
  std::string dir = SaveDir("changing");
  Outcome first = Download(testhttp::Url("/drop/100000/engine/changing.bin"), "changing.bin", dir);
  ASSERT_EQ(first.last.stat, xl::kStateFailed);
  ASSERT_TRUE(Exists(dir + "\\changing.bin.part"));
  ASSERT_TRUE(Exists(dir + "\\changing.bin.part.validator"));
  Sleep(20);
  ASSERT_TRUE(testhttp::PutFile("engine/changing.bin", after));
  std::string path = testhttp::Unique("/engine/changing.bin");
  Outcome second = Download(testhttp::Url(path), "changing.bin", dir);
  EXPECT_EQ(second.last.stat, xl::kStateComplete);
  EXPECT_TRUE(tk::ReadWholeFile(W(dir + "\\changing.bin")) == after);
  auto log = testhttp::RequestsFor(path);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].range, "bytes=100000-");
  EXPECT_NE(log[0].ifRange, "-");
  EXPECT_EQ(log[0].status, "200");
}

// Redirects are taken only within the task address's origin.
TEST_F(Engine, RedirectsStayOnTheOrigin) {
  std::string bytes = testhttp::Pattern(5000, 23);
  ASSERT_TRUE(testhttp::PutFile("engine/redirected.bin", bytes));
  struct Case {
    std::string target;  // host:port of the redirect
    bool completes;
  } cases[] = {
      {"127.0.0.1:" + testhttp::Port(), true},
      {"localhost:" + testhttp::Port(), false},
      {"127.0.0.1:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string dir = SaveDir("redirected");
    Outcome out = Download(testhttp::Url("/elsewhere/302/" + c.target + "/engine/redirected.bin"), "redirected.bin", dir);
    if (c.completes) {
      EXPECT_EQ(out.last.stat, xl::kStateComplete);
      EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\redirected.bin")), bytes);
    } else {
      EXPECT_EQ(out.last.stat, xl::kStateFailed);
      EXPECT_EQ(out.last.fail_code, ERROR_HTTP_REDIRECT_FAILED);
      EXPECT_FALSE(Exists(dir + "\\redirected.bin"));
      EXPECT_FALSE(Exists(dir + "\\redirected.bin.part"));
    }
  }
}

// A file larger than the free space of the save folder's volume is not even begun: a 7 MB
// file into the 6 MB tmpfs of the tests.
TEST_F(Engine, FileLargerThanTheFreeSpaceIsRefusedUnwritten) {
  std::string disk = testhttp::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
  ASSERT_TRUE(testhttp::PutFile("engine/enormous.bin", testhttp::Pattern(7 << 20, 24)));
  std::string dir = disk + "\\engine";
  CreateDirectoryA(dir.c_str(), nullptr);
  Outcome out = Download(testhttp::Url("/engine/enormous.bin"), "enormous.bin", dir);
  EXPECT_EQ(out.last.stat, xl::kStateFailed);
  EXPECT_EQ(out.last.fail_code, ERROR_DISK_FULL);
  EXPECT_EQ(out.last.nTotalDownload, 0);
  EXPECT_FALSE(Exists(dir + "\\enormous.bin.part"));
  EXPECT_FALSE(Exists(dir + "\\enormous.bin.part.validator"));
  RemoveDirectoryA(dir.c_str());
}

// A loopback port that nothing listens on.
int ClosedPort() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  closesocket(s);
  return ntohs(a.sin_port);
}

TEST_F(Engine, FailuresEndInStateOneWithAFailCode) {
  struct Case {
    std::string url;
    int failCode;  // 0: any non-zero code
  } cases[] = {
      {testhttp::Url("/status/404"), 404},
      {testhttp::Url("/engine/never-there.bin"), 404},
      {testhttp::Url("/status/503"), 503},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.bin", ERROR_INTERNET_CANNOT_CONNECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string dir = SaveDir("failures");
    Outcome out = Download(c.url, "failed.bin", dir);
    EXPECT_EQ(out.last.stat, xl::kStateFailed);
    if (c.failCode) {
      EXPECT_EQ(out.last.fail_code, c.failCode);
    } else {
      EXPECT_NE(out.last.fail_code, 0);
    }
    EXPECT_EQ(out.last.nSrcUsing, 0);
    EXPECT_FALSE(Exists(dir + "\\failed.bin"));
  }
}

// The engine under test gives a silent transfer up after the test bound; the shipped one
// after half a minute (its bound is linked into this program too).
TEST_F(Engine, ServerThatStopsSendingEndsTheTaskByTimeOut) {
  EXPECT_EQ(xl::TransferTimeoutMs(), 30000u);
  ASSERT_TRUE(testhttp::PutFile("engine/stalled.bin", testhttp::Pattern(100000, 6)));
  std::string dir = SaveDir("stalled");
  ULONGLONG started = GetTickCount64();
  Outcome out = Download(testhttp::Url("/stall/300/engine/stalled.bin"), "stalled.bin", dir);
  const ULONGLONG took = GetTickCount64() - started;
  EXPECT_GE(took + 100, static_cast<ULONGLONG>(TEST_TRANSFER_TIMEOUT_MS)) << "given up before the bound";
  EXPECT_LT(took, 30000u) << "the test engine's bound was not used";
  EXPECT_EQ(out.last.stat, xl::kStateFailed);
  EXPECT_EQ(out.last.fail_code, ERROR_INTERNET_TIMEOUT);
  EXPECT_FALSE(Exists(dir + "\\stalled.bin"));
  EXPECT_FALSE(Exists(dir + "\\stalled.bin.part")) << "an empty partial file cannot be continued";
}

TEST_F(Engine, UnusableRecordsAndUnknownHandlesAreRefused) {
  std::string dir = SaveDir("refused");
  std::string good = testhttp::Url("/engine/plain.bin");
  struct Case {
    std::string url, name;
  } cases[] = {
      {"", "a.bin"},           {"ftp://127.0.0.1/a.bin", "a.bin"}, {"http://", "a.bin"}, {"a.bin", "a.bin"},
      {good, ""},              {good, "."},                        {good, ".."},         {good, "..\\a.bin"},
      {good, "sub\\a.bin"},    {good, "sub/a.bin"},                {good, "C:a.bin"},    {good, "CON"},
      {good, "nul.txt"},       {good, "com1.zip"},                 {good, "LPT9"},       {good, "a|b.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.name);
    auto param = MakeParam(c.url, c.name, dir);
    EXPECT_EQ(XL_CreateTask(param.get()), nullptr);
  }
  EXPECT_EQ(XL_CreateTask(nullptr), nullptr);
  xl::TaskInfo info;
  std::memset(&info, 0x5A, sizeof info);
  HANDLE unknown = reinterpret_cast<HANDLE>(0x7FFF0000);
  EXPECT_FALSE(XL_QueryTaskInfoEx(unknown, &info));
  EXPECT_EQ(info.stat, 0x5A5A5A5A) << "a refused query leaves the record alone";
  EXPECT_FALSE(XL_StartTask(unknown));
  // Harmless names that only look odd are taken.
  for (const char* name : {"a..b.zip", "console.zip", "com10.bin", "更新包.zip"}) {
    auto param = MakeParam(good, name, dir);
    EXPECT_NE(XL_CreateTask(param.get()), nullptr) << name;
  }
}

TEST_F(Engine, ChineseFileNamesInTheSaveNameAndTheAddress) {
  std::string bytes = testhttp::Pattern(200000, 3);
  ASSERT_TRUE(testhttp::PutFile("engine/中文路径.bin", bytes));
  std::string dir = SaveDir("中文目录");
  std::string query = testhttp::Unique("");
  Outcome out = Download(testhttp::Url("/engine/中文路径.bin" + query), "更新包.zip", dir);
  EXPECT_EQ(out.last.stat, xl::kStateComplete);
  EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\更新包.zip")), bytes);
  EXPECT_EQ(Ansi(out.last.szFilename, 260), "更新包.zip");
  // The address went out as UTF-8 percent escapes.
  EXPECT_EQ(testhttp::RequestsFor("/engine/%E4%B8%AD%E6%96%87%E8%B7%AF%E5%BE%84.bin" + query).size(), 1u);
}

TEST_F(Engine, ExistingFileIsReplacedOrKeptBesideANewName) {
  struct Case {
    bool disableAutoRename;
    const char* savedAs;
  } cases[] = {{true, "same.bin"}, {false, "same(1).bin"}};
  std::string bytes = testhttp::Pattern(50000, 4);
  ASSERT_TRUE(testhttp::PutFile("engine/same.bin", bytes));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedAs);
    std::string dir = SaveDir(c.disableAutoRename ? "replace" : "rename");
    DeleteFileA((dir + "\\same(1).bin").c_str());
    ASSERT_TRUE(tk::WriteWholeFile(W(dir + "\\same.bin"), "old"));
    TaskOptions options;
    options.disableAutoRename = c.disableAutoRename;
    Outcome out = Download(testhttp::Url("/engine/same.bin"), "same.bin", dir, options);
    EXPECT_EQ(out.last.stat, xl::kStateComplete);
    EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\" + c.savedAs)), bytes);
    EXPECT_EQ(Ansi(out.last.szFilename, 260), c.savedAs);
    if (!c.disableAutoRename) {
      EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\same.bin")), "old");
    }
  }
}

TEST_F(Engine, SlowServerShowsPlausibleSpeedWhileConnected) {
  const int rate = 300000;
  std::string bytes = testhttp::Pattern(rate * 4, 5);
  ASSERT_TRUE(testhttp::PutFile("engine/slow.bin", bytes));
  std::string dir = SaveDir("slow");
  auto param = MakeParam(testhttp::Url("/slow/300000/engine/slow.bin"), "slow.bin", dir);
  HANDLE task = XL_CreateTask(param.get());
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(XL_StartTask(task));
  xl::TaskInfo info;
  std::vector<int> speeds;
  bool sawConnected = false;
  for (int i = 0; i < 6000; ++i) {
    ASSERT_TRUE(XL_QueryTaskInfoEx(task, &info));
    if (info.stat == xl::kStateComplete || info.stat == xl::kStateFailed) break;
    if (info.stat == xl::kStateDownloading) {
      sawConnected = sawConnected || info.nSrcUsing == 1;
      // Past the first second and a half the window holds a full second of the steady rate.
      if (info.nTotalDownload > rate * 3 / 2 && info.nTotalDownload < rate * 7 / 2) speeds.push_back(info.nSpeed);
      EXPECT_GE(info.fPercent, 0.0f);
      EXPECT_LE(info.fPercent, 1.0f);
      EXPECT_EQ(info.nTotalSize, static_cast<int64_t>(bytes.size()));
    }
    Sleep(50);
  }
  EXPECT_EQ(info.stat, xl::kStateComplete);
  EXPECT_EQ(tk::ReadWholeFile(W(dir + "\\slow.bin")), bytes);
  EXPECT_TRUE(sawConnected);
  ASSERT_FALSE(speeds.empty());
  std::sort(speeds.begin(), speeds.end());
  int median = speeds[speeds.size() / 2];
  EXPECT_GT(median, rate / 2);
  EXPECT_LT(median, rate * 2);
  EXPECT_EQ(info.nSpeed, 0) << "no speed once complete";
}

}  // namespace
