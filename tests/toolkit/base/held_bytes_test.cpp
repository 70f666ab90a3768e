// A file's bytes held in a snapshot: equal to the file as read, the file itself left free for
// other programs, nothing left behind, and memory instead wherever no snapshot can be made.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/held_bytes.h"
#include "toolkit/base/text.h"

namespace {

std::string Patterned(size_t size) {
  std::string bytes(size, '\0');
  unsigned x = 12345;
  for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// This process's snapshots.
std::vector<std::wstring> SnapshotsLeft() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const std::wstring mine = L"snapshot-" + std::to_wstring(GetCurrentProcessId()) + L"-*.tmp";
  tk::FindHandle find(FindFirstFileW((tk::SnapshotFolder() + mine).c_str(), &found));
  if (!find) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find.get(), &found));
  return names;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Points the user's temporary folder elsewhere for one test (by default a folder of the
// test's own, away from other tests' snapshots in the shared one).
struct TempFolder {
  explicit TempFolder(std::wstring folder = {}) {
    if (folder.empty()) {
      CreateDirectoryW(L"held-temp", nullptr);
      wchar_t full[MAX_PATH];
      GetFullPathNameW(L"held-temp\\", MAX_PATH, full, nullptr);
      folder = full;
    }
    wchar_t old[MAX_PATH + 1];
    DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
    had = n > 0 && n <= MAX_PATH;
    if (had) before.assign(old, n);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
  }
  ~TempFolder() { SetEnvironmentVariableW(L"TMP", had ? before.c_str() : nullptr); }
  bool had = false;
  std::wstring before;
};

TEST(HeldBytes, ALargeFileIsASnapshotThatLeavesTheFileFreeAndGoesWithItsLastHolder) {
  TempFolder own;
  const std::wstring file = L"held-large.ini";
  const std::string bytes = Patterned(3 << 20);
  ASSERT_TRUE(tk::WriteWholeFile(file, bytes));
  const size_t before = SnapshotsLeft().size();
  tk::HeldBytes copy;
  {
    tk::HeldBytes held;
    ASSERT_TRUE(tk::ReadExistingFileHeld(file, &held));
    EXPECT_TRUE(held.InSnapshot());
    EXPECT_TRUE(held.View() == bytes);
    EXPECT_EQ(SnapshotsLeft().size(), before + 1);
    copy = held;
  }
  // Another program replaces, then deletes the file: the bytes as read stay.
  ASSERT_TRUE(tk::WriteWholeFile(file + L".new", "replaced"));
  EXPECT_TRUE(MoveFileExW((file + L".new").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
  EXPECT_EQ(tk::ReadWholeFile(file), "replaced");
  EXPECT_TRUE(DeleteFileW(file.c_str())) << GetLastError();
  EXPECT_TRUE(copy.View() == bytes) << "the copy shares the snapshot";
  copy = tk::HeldBytes();
  EXPECT_EQ(SnapshotsLeft().size(), before) << "the snapshot outlived its holders";
}

TEST(HeldBytes, SmallMissingAndUnreadableFilesReadAsBefore) {
  TempFolder own;
  ASSERT_TRUE(tk::WriteWholeFile(L"held-small.ini", "[a]\r\nb=c\r\n"));
  ASSERT_TRUE(tk::WriteWholeFile(L"held-empty.ini", ""));
  ASSERT_TRUE(tk::WriteWholeFile(L"held-locked.ini", Patterned(2 << 20)));
  tk::FileHandle lock(CreateFileW(L"held-locked.ini", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);
  struct Case {
    const wchar_t* path;
    bool readable;
    std::string bytes;
  };
  const Case cases[] = {
      {L"held-small.ini", true, "[a]\r\nb=c\r\n"},
      {L"held-empty.ini", true, ""},
      {L"held-missing.ini", true, ""},
      {L"held-missing-folder\\x.ini", true, ""},
      {L"held-locked.ini", false, ""},  // another program holds it without sharing
  };
  for (const Case& c : cases) {
    tk::HeldBytes held;
    EXPECT_EQ(tk::ReadExistingFileHeld(c.path, &held), c.readable) << tk::ToUtf8(c.path);
    EXPECT_TRUE(held.View() == c.bytes) << tk::ToUtf8(c.path);
    EXPECT_FALSE(held.InSnapshot()) << tk::ToUtf8(c.path);
  }
  // The same bytes from the snapshot as from memory, whatever the size around the threshold.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{(1u << 20) + 1}}) {
    const std::string bytes = Patterned(size);
    ASSERT_TRUE(tk::WriteWholeFile(L"held-sized.ini", bytes));
    tk::HeldBytes snapshot, memory;
    ASSERT_TRUE(tk::ReadExistingFileHeld(L"held-sized.ini", &snapshot, 1));
    ASSERT_TRUE(tk::ReadExistingFileHeld(L"held-sized.ini", &memory, size + 1));
    EXPECT_TRUE(snapshot.InSnapshot());
    EXPECT_FALSE(memory.InSnapshot());
    EXPECT_TRUE(snapshot.View() == bytes && memory.View() == bytes) << size;
  }
}

// No temporary folder to be had, or one on a full disk: the bytes go into memory.
TEST(HeldBytes, WithoutRoomForASnapshotTheBytesAreReadIntoMemory) {
  const std::string bytes = Patterned(2 << 20);
  ASSERT_TRUE(tk::WriteWholeFile(L"held-fallback.ini", bytes));
  {
    TempFolder missing(L"Q:\\no such drive\\");
    tk::HeldBytes held;
    ASSERT_TRUE(tk::ReadExistingFileHeld(L"held-fallback.ini", &held));
    EXPECT_FALSE(held.InSnapshot());
    EXPECT_TRUE(held.View() == bytes);
  }
  wchar_t disk[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"REPLIQO_SMALL_DISK", disk, MAX_PATH);
  ULARGE_INTEGER free{}, total{};
  if (n == 0 || !GetDiskFreeSpaceExW((std::wstring(disk) + L"\\").c_str(), &free, &total, nullptr) ||
      total.QuadPart > (64u << 20))
    GTEST_SKIP() << "no small volume on this machine";
  // A file larger than the volume's room: the snapshot's write meets the full disk.
  const std::string large = Patterned(static_cast<size_t>(free.QuadPart) + (1 << 20));
  ASSERT_TRUE(tk::WriteWholeFile(L"held-full.ini", large));
  TempFolder full(std::wstring(disk) + L"\\");
  tk::HeldBytes held;
  ASSERT_TRUE(tk::ReadExistingFileHeld(L"held-full.ini", &held));
  EXPECT_FALSE(held.InSnapshot());
  EXPECT_TRUE(held.View() == large);
  EXPECT_EQ(SnapshotsLeft(), std::vector<std::wstring>{}) << "a part of a snapshot stayed on the full disk";
}

// What an ended process left is removed; another running program's snapshot is not.
TEST(HeldBytes, SnapshotsOfEndedProcessesAreRemoved) {
  TempFolder own;
  ASSERT_TRUE(tk::WriteWholeFile(L"held-sweep.ini", Patterned(2 << 20)));
  tk::HeldBytes first;
  ASSERT_TRUE(tk::ReadExistingFileHeld(L"held-sweep.ini", &first));  // the folder is made
  first = tk::HeldBytes();
  const std::wstring left = tk::SnapshotFolder() + L"snapshot-999999-1.tmp";
  const std::wstring running = tk::SnapshotFolder() + L"snapshot-999998-1.tmp";
  ASSERT_TRUE(tk::WriteWholeFile(left, "left"));
  ASSERT_TRUE(tk::WriteWholeFile(running, "in use"));
  tk::FileHandle inUse(CreateFileW(running.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  // The sweep comes with a process's first snapshot: a fresh process of this test makes it.
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=HeldBytes.ALargeFile*";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(Exists(left));
  EXPECT_TRUE(Exists(running));
  inUse.reset();
  DeleteFileW(running.c_str());
}

}  // namespace
