// What the next start finds of an earlier update: the files its clean-up script names.
#include <windows.h>
#include <gtest/gtest.h>

#include "app/maintenance/update_leftovers.h"
#include "protocol/install_journal.h"
#include "protocol/update_files.h"
#include "toolkit/base/files.h"
#include "updater/flow/safe_forms.h"

namespace {

TEST(Leftovers, TheCleanupScriptsFilesAreFoundAgain) {
  const std::wstring dir = L"C:\\Program Files\\Repliqo\\";
  struct Case {
    std::wstring name;
    bool found;
  };
  const Case cases[] = {
      {L"pkg.zip", true},
      {L"更新包 2.zip", true},
      {L"Muñoz 한글.zip", true},  // letters no ANSI code page holds all of
      {L"..\\Repliqo.exe", false},    // not directly in the folder
      {L"sub\\pkg.zip", false},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> files = app::FilesNamedByCleanupScript(updater::CleanupScriptText(dir, c.name), dir);
    EXPECT_EQ(files, c.found ? std::vector<std::wstring>{dir + c.name} : std::vector<std::wstring>{}) << c.name;
    // The script file's bytes read back to the same text, whatever the letters.
    EXPECT_EQ(tk::CleanupScriptTextOf(tk::CleanupScriptBytes(updater::CleanupScriptText(dir, c.name))),
              updater::CleanupScriptText(dir, c.name));
  }
  EXPECT_EQ(app::FilesNamedByCleanupScript(updater::CleanupScriptText(L"D:\\other\\", L"pkg.zip"), dir), std::vector<std::wstring>{});
  // A script of an earlier version, in code page 936 without a byte-order mark.
  EXPECT_EQ(tk::CleanupScriptTextOf("fso.DeleteFile(\"C:\\程序\\包.zip\")"), L"fso.DeleteFile(\"C:\\程序\\包.zip\")");
}

// The start the updater makes of a new release leaves the clean-up script and the package
// to that updater's script (which would fail on a file already gone); any other start takes
// them.
TEST(Leftovers, TheUpdatersOwnStartLeavesItsScript) {
  struct Case {
    const wchar_t* commandLine;
    bool byUpdater;
  };
  const Case cases[] = {
      {L"\"C:\\Program Files\\Repliqo\\Repliqo.exe\" /updated", true},
      {L"\"C:\\a b\\Repliqo.exe\"  /UPDATED ", true},
      {L"Repliqo.exe\t/updated", true},
      {L"\"C:\\Program Files\\Repliqo\\Repliqo.exe\"", false},
      {L"\"C:\\x\\ /updated\\Repliqo.exe\"", false},  // inside the program's own name
      {L"Repliqo.exe /updatedx", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::StartedByUpdater(c.commandLine), c.byUpdater) << c.commandLine;
  EXPECT_FALSE(tk::StartedByUpdater(nullptr));

  const std::wstring dir = L"updater-start";
  tk::RemoveFolderTree(dir);
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  const std::wstring full = dir + L"\\";
  ASSERT_TRUE(tk::WriteWholeFile(full + L"pkg.zip", "package"));
  ASSERT_FALSE(updater::WriteCleanupScript(full, L"pkg.zip").empty());
  const std::wstring staging = full + tk::kStagingPrefixWide + L"9-1";
  ASSERT_TRUE(CreateDirectoryW(staging.c_str(), nullptr));
  EXPECT_FALSE(app::RemoveUpdateLeftovers(dir, true));
  EXPECT_EQ(GetFileAttributesW(staging.c_str()), INVALID_FILE_ATTRIBUTES) << "the staging folder is any start's";
  EXPECT_EQ(tk::ReadWholeFile(full + L"pkg.zip"), "package");
  EXPECT_NE(GetFileAttributesW((full + tk::kCleanupScriptNameWide).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(app::RemoveUpdateLeftovers(dir, false));
  EXPECT_EQ(GetFileAttributesW((full + L"pkg.zip").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((full + tk::kCleanupScriptNameWide).c_str()), INVALID_FILE_ATTRIBUTES);
  tk::RemoveFolderTree(dir);
}

// The staging folder the updater holds while the new release proves itself is removed once
// the updater lets go of it, and kept as long as it does not.
TEST(Leftovers, HeldStagingIsRemovedOnceLetGo) {
  const std::wstring dir = L"held-staging";
  tk::RemoveFolderTree(dir);
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  const std::wstring staging = dir + L"\\" + tk::kStagingPrefixWide + L"7-1";
  ASSERT_TRUE(CreateDirectoryW(staging.c_str(), nullptr));
  ASSERT_TRUE(tk::WriteWholeFile(staging + L"\\replaced.dll", "old"));
  tk::InstallJournal journal;
  ASSERT_TRUE(journal.Open(staging));
  ASSERT_TRUE(journal.Commit());
  EXPECT_TRUE(app::RemoveUpdateLeftovers(dir, false)) << "held: left for later";
  EXPECT_FALSE(app::RemoveStagingFoldersOnceFree(dir, 300, 50));
  EXPECT_EQ(tk::ReadWholeFile(staging + L"\\replaced.dll"), "old");

  struct Release {
    tk::InstallJournal* journal;
    static DWORD WINAPI Run(void* p) {
      Sleep(400);
      static_cast<Release*>(p)->journal->Close();
      return 0;
    }
  } release{&journal};
  HANDLE thread = CreateThread(nullptr, 0, Release::Run, &release, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const ULONGLONG started = GetTickCount64();
  EXPECT_TRUE(app::RemoveStagingFoldersOnceFree(dir, 30000, 50));
  EXPECT_GE(GetTickCount64() - started, 300u) << "removed while still held";
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(GetFileAttributesW(staging.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(app::RemoveUpdateLeftovers(dir, false));
  tk::RemoveFolderTree(dir);
}

}  // namespace
