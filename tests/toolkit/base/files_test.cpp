#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"

TEST(Environment, AnsiCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }

TEST(Files, WholeFileRoundTripAndMissingFile) {
  std::string bytes("a\0b\r\n\xC4\xE3", 7);
  ASSERT_TRUE(tk::WriteWholeFile(L"rt.bin", bytes));
  EXPECT_EQ(tk::ReadWholeFile(L"rt.bin"), bytes);
  EXPECT_EQ(tk::BytesToText(bytes), "a");
  EXPECT_EQ(tk::ReadWholeFile(L"missing.bin"), "");
  ASSERT_TRUE(tk::WriteWholeFile(L"other.bin", "x"));
  EXPECT_FALSE(tk::RenameFile(L"rt.bin", L"other.bin")) << "rename must fail when the target exists";
  EXPECT_TRUE(tk::DeleteFileAt(L"other.bin"));
  EXPECT_TRUE(tk::RenameFile(L"rt.bin", L"other.bin"));
  tk::DeleteFileAt(L"other.bin");
}

TEST(Files, IniReadWriteAndBlankArguments) {
  tk::DeleteFileAt(L".\\t.ini");
  ASSERT_TRUE(tk::IniWrite(L".\\t.ini", "系统配置", "Set", "2"));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Set"), "2");
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Missing"), "");
  EXPECT_EQ(tk::IniRead(L".\\t.ini", " \t", "Set"), "");
  EXPECT_EQ(tk::IniRead(L"  ", "系统配置", "Set"), "");
  std::string longValue(12000, 'v');
  ASSERT_TRUE(tk::IniWrite(L".\\t.ini", "系统配置", "Long", longValue));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Long"), longValue) << "read whole, never cut";
  ASSERT_TRUE(tk::IniDeleteSection(L".\\t.ini", "系统配置"));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Set"), "");
}

// A save that asks on a worker, while it writes, whether the file is still as last seen: the
// file is replaced only on a yes, which the save waits for however long it takes.
TEST(DurableFile, ASaveThatAsksReplacesOnlyWhenTheFileIsUnchanged) {
  const std::wstring path = L".\\asked.db";
  const DWORD caller = GetCurrentThreadId();
  struct Case {
    const char* what;
    int answer;  // 1 yes, 0 no, -1 throws
    bool replaced;
  } cases[] = {{"unchanged", 1, true}, {"changed", 0, false}, {"no answer", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(tk::WriteWholeFile(path, "old"));
    DWORD askedOn = 0;
    const std::function<bool()> unchanged = [&] {
      askedOn = GetCurrentThreadId();
      Sleep(150);  // longer than the write: the save must wait for the answer
      if (c.answer < 0) throw std::runtime_error("no answer");
      return c.answer == 1;
    };
    bool stale = true;
    tk::SaveResult saved = tk::SaveFileAtomicallyIfUnchanged(path, {"ne", "w"}, unchanged, &stale);
    EXPECT_NE(askedOn, 0u);
    EXPECT_NE(askedOn, caller) << "asked on a worker";
    EXPECT_EQ(stale, !c.replaced);
    if (c.replaced) {
      EXPECT_TRUE(saved);
    }
    EXPECT_EQ(tk::ReadWholeFile(path), c.replaced ? "new" : "old");
    EXPECT_EQ(GetFileAttributesW(tk::TemporaryBeside(path).c_str()), INVALID_FILE_ATTRIBUTES) << "temporary file removed";

    // A file that cannot be written is refused as before, and the answer still tells whether
    // it had changed.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    saved = tk::SaveFileAtomicallyIfUnchanged(path, {"new"}, unchanged, &stale);
    EXPECT_EQ(saved.failure, tk::SaveFailure::ReadOnly);
    EXPECT_EQ(stale, !c.replaced);
    EXPECT_EQ(tk::ReadWholeFile(path), c.replaced ? "new" : "old");
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  tk::DeleteFileAt(path);
}

struct Hold {
  HANDLE file;
  DWORD ms;
};

DWORD WINAPI CloseAfterHolding(void* p) {
  auto* hold = static_cast<Hold*>(p);
  Sleep(hold->ms);
  CloseHandle(hold->file);
  return 0;
}

// A reader that holds the file for a moment (a virus scanner, an indexer) delays a save; one
// that keeps holding it makes the save fail with the system's error, after a short bound.
TEST(DurableFile, AReplaceWaitsOutAMomentaryReaderAndRefusesALastingOne) {
  const std::wstring target = L".\\held.db";
  const std::wstring temporary = tk::TemporaryBeside(target);
  struct Case {
    const char* what;
    DWORD heldMs;
    bool replaced;
  } cases[] = {{"held for a moment", 200, true}, {"held throughout", INFINITE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tk::WriteWholeFile(target, "old"));
    ASSERT_TRUE(tk::WriteWholeFile(temporary, "new"));
    HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE release = nullptr;
    if (c.heldMs != INFINITE) {
      Hold hold{reader, c.heldMs};
      release = CreateThread(nullptr, 0, &CloseAfterHolding, &hold, 0, nullptr);
      ASSERT_NE(release, nullptr);
      EXPECT_TRUE(tk::ReplaceInOneStep(temporary, target));
      WaitForSingleObject(release, INFINITE);
      CloseHandle(release);
    } else {
      const bool replaced = tk::ReplaceInOneStep(temporary, target);
      const DWORD error = GetLastError();
      EXPECT_FALSE(replaced);
      EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_FALSE(tk::CheckWritable(target));
      CloseHandle(reader);
    }
    EXPECT_EQ(tk::ReadWholeFile(target), c.replaced ? "new" : "old");
    DeleteFileW(temporary.c_str());
  }
  DeleteFileW(target.c_str());
}
