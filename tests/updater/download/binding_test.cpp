// The updater's engine binding with our engine beside the program, and its fatal errors.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/driver.h"
#include "tests/support/http_fixture.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "updater/download/engine_binding.h"

namespace {

// Ends on completion or failure; false when it did neither in a generous time.
bool WaitForEnd() {
  for (int i = 0; i < 6000; ++i) {
    if (upd::QueryTaskProgress() && (upd::taskInfo.stat() == 4 || upd::taskInfo.stat() == 1)) return true;
    Sleep(10);
  }
  return false;
}

TEST(EngineBinding, StartDownloadHandsTheEngineUrlNameAndRunDirectory) {
  std::string bytes = testhttp::Pattern(700000, 11);
  ASSERT_TRUE(testhttp::PutFile("download/pkg.zip", bytes));
  const std::string url = testhttp::Url("/download/pkg.zip");
  const std::wstring runDir = tk::RunDirectory();
  const std::wstring saved = runDir + L"\\pkg.zip";
  DeleteFileW(saved.c_str());

  EXPECT_EQ(upd::taskInfo.Address(), 0u) << "the records start undefined";
  upd::StartDownload(url, "pkg.zip", runDir);
  EXPECT_NE(upd::taskHandle, 0u);
  EXPECT_EQ(upd::taskParam.szTaskUrl(), url);
  EXPECT_EQ(upd::taskParam.szFilename(), "pkg.zip");
  EXPECT_EQ(upd::taskParam.szSavePath(), runDir);
  EXPECT_TRUE(upd::taskParam.IsResume());
  EXPECT_TRUE(upd::taskParam.DisableAutoRename());
  EXPECT_FALSE(upd::taskParam.IsOnlyOriginal());
  ASSERT_NE(upd::taskInfo.Address(), 0u);

  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(upd::taskInfo.stat(), 4);
  EXPECT_EQ(upd::taskInfo.fail_code(), 0);
  EXPECT_EQ(upd::taskInfo.szFilename(), "pkg.zip");
  EXPECT_EQ(upd::taskInfo.nTotalSize(), static_cast<long long>(bytes.size()));
  EXPECT_EQ(upd::taskInfo.nTotalDownload(), static_cast<long long>(bytes.size()));
  EXPECT_EQ(upd::taskInfo.nDonationOrgin(), upd::taskInfo.nTotalDownload());
  EXPECT_EQ(upd::taskInfo.fPercent(), 1.0f);
  EXPECT_EQ(upd::taskInfo.nSrcTotal(), 1);
  // What the engine received: the address it fetched, the name and folder it saved under.
  EXPECT_FALSE(testhttp::RequestsFor("/download/pkg.zip").empty());
  EXPECT_EQ(tk::ReadWholeFile(saved), bytes);

  // A query the engine refuses leaves the record as it was.
  upd::taskInfo.nSpeed(12345);
  EXPECT_FALSE(upd::EngineQueryTaskInfo(0x7FFF0000u, upd::taskInfo.Address()));
  EXPECT_EQ(upd::taskInfo.nSpeed(), 12345);
  EXPECT_EQ(upd::taskInfo.stat(), 4);
  DeleteFileW(saved.c_str());
}

struct ProbeRun {
  bool ended = false;
  DWORD exitCode = 0;
  std::string boxTitle, boxText;
};

// Runs the probe; a message box it shows is read, then closed with its OK button.
ProbeRun RunProbe(const std::string& folder, const std::string& call, const std::string& currentDir) {
  ProbeRun run;
  std::string command = "\"" + folder + "\\engine_fatal_probe.exe\" " + call;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, currentDir.c_str(), &si, &pi)) {
    ADD_FAILURE() << "cannot start " << command;
    return run;
  }
  for (int i = 0; i < 3000; ++i) {
    if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) break;
    const HWND box = drv::FindTopWindow(pi.dwProcessId, drv::Match().Class("#32770"));
    if (box && run.boxTitle.empty()) {
      char text[1024] = {};
      GetWindowTextA(box, text, sizeof text);
      run.boxTitle = text;
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's message text
      run.boxText = text;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  run.ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  if (!run.ended) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

TEST(EngineBinding, MissingOrWronglyBuiltEngineIsAFatalErrorNamingLibraryAndExport) {
  const std::string probes = testhttp::Env("REPLIQO_PROBE_DIR");
  const std::string work = testhttp::Env("REPLIQO_WORK");
  const std::string realEngine = tk::To936(tk::RunDirectory()) + "\\xldl.dll";
  enum Engine { kNone, kWrong, kReal };
  struct Case {
    const char* folder;
    Engine engine;
    const char* call;
    bool engineInCurrentDir;
    const char* mentions;  // empty: no error, exit code 0
  } cases[] = {
      {"none", kNone, "init", false, "XL_Init"},
      {"none_but_current_dir", kNone, "init", true, "XL_Init"},  // the current folder is never searched
      {"wrong", kWrong, "query", false, "XL_QueryTaskInfoEx"},   // missing export
      {"wrong", kWrong, "start", false, "XL_StartTask"},         // callee removed its arguments
      {"wrong", kWrong, "init", false, ""},
      {"real", kReal, "init", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.call);
    std::string folder = work + "\\" + c.folder;
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((probes + "\\engine_fatal_probe.exe").c_str(), (folder + "\\engine_fatal_probe.exe").c_str(), FALSE));
    std::string engine = folder + "\\xldl.dll";
    DeleteFileA(engine.c_str());
    if (c.engine != kNone) {
      const std::string& from = c.engine == kWrong ? probes + "\\xldl.dll" : realEngine;
      ASSERT_TRUE(CopyFileA(from.c_str(), engine.c_str(), FALSE));
    }
    std::string current = folder;
    if (c.engineInCurrentDir) {
      current = work + "\\current_with_engine";
      CreateDirectoryA(current.c_str(), nullptr);
      ASSERT_TRUE(CopyFileA(realEngine.c_str(), (current + "\\xldl.dll").c_str(), FALSE));
    }

    ProbeRun run = RunProbe(folder, c.call, current);
    EXPECT_TRUE(run.ended);
    if (*c.mentions) {
      EXPECT_EQ(run.exitCode, upd::kEngineFatalExitCode);
      EXPECT_EQ(run.boxTitle, "Error");
      EXPECT_NE(run.boxText.find("xldl.dll"), std::string::npos) << run.boxText;
      EXPECT_NE(run.boxText.find(c.mentions), std::string::npos) << run.boxText;
    } else {
      EXPECT_EQ(run.exitCode, 0u);
      EXPECT_EQ(run.boxTitle, "");
    }
  }
}

}  // namespace
