#include <windows.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "toolkit/base/caught.h"
#include "toolkit/base/file_names.h"
#include "toolkit/base/handle.h"

namespace {

int closed = 0;
int lastClosed = 0;
void CountClose(int* h) {
  ++closed;
  lastClosed = *h;
}
using Counted = tk::UniqueHandle<tk::NullAbsentTraits<int*, CountClose>>;

TEST(UniqueHandle, ClosesOnceWhateverHappensToIt) {
  int a = 1, b = 2, c = 3;
  closed = 0;
  {
    Counted first(&a);
    Counted second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(closed, 0);
    second.reset(&b);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(lastClosed, 1);
    Counted third(&c);
    third = std::move(second);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(lastClosed, 3);
    EXPECT_EQ(third.release(), &b);
    EXPECT_FALSE(third);
  }
  EXPECT_EQ(closed, 2) << "a released handle is the caller's";
}

TEST(UniqueHandle, RealKindsAreClosed) {
  HANDLE raw = nullptr;
  {
    tk::Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    raw = event.get();
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(raw, &flags));
  }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "the event handle is still open";

  HGDIOBJ font = nullptr;
  {
    tk::FontHandle owned(CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    ASSERT_TRUE(owned);
    font = owned.get();
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  }
  EXPECT_EQ(GetObjectType(font), 0u) << "the font was not deleted";

  WIN32_FIND_DATAA found;
  tk::FindHandle none(FindFirstFileA("no-such-file-*.none", &found));
  EXPECT_FALSE(none) << "INVALID_HANDLE_VALUE is no find handle";
}

TEST(ScopedLock, HoldsForItsScope) {
  tk::CriticalSection section;
  tk::SlimLock slim;
  {
    tk::ScopedLock<tk::SlimLock> hold(slim);
    EXPECT_FALSE(TryAcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&slim)));
  }
  EXPECT_TRUE(TryAcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&slim)));
  ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&slim));
  tk::ScopedLock<tk::CriticalSection> hold(section);
}

TEST(RecordCaught, DescribesWhatWasCaught) {
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    EXPECT_EQ(tk::DescribeCaught(std::current_exception()), "disk full");
    tk::RecordCaught("test");
  }
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(tk::DescribeCaught(std::current_exception()), "an exception of unknown type");
  }
  EXPECT_EQ(tk::DescribeCaught(nullptr), "nothing");
}

TEST(FileNames, OneDeviceListAndOneNameRule) {
  const std::pair<std::wstring, bool> devices[] = {
      {L"CON", true},      {L"prn", true},      {L"Aux.txt", true},   {L"NUL .txt", true},  {L"nul.tar.gz", true},
      {L"CONIN$", true},   {L"conout$.log", true}, {L"COM1", true},   {L"lpt9.txt", true},  {L"COM\x00B9", true},
      {L"LPT\x00B3.x", true}, {L"COM0", false}, {L"LPT0.txt", false}, {L"COM10", false},    {L"console", false},
      {L"nul_x.txt", false}, {L"xNUL", false},  {L"", false},
  };
  for (const auto& d : devices) EXPECT_EQ(tk::IsDeviceName(d.first), d.second) << std::string(d.first.begin(), d.first.end());
  const std::pair<std::wstring, bool> names[] = {
      {L"pkg.zip", true}, {L"..zip", true},    {L"a..b", true},     {L"\x66F4\x65B0.zip", true},
      {L"", false},       {L".", false},       {L"..", false},      {L"...", false},  {L"a.", false},
      {L"a ", false},     {L"a\\b", false},    {L"a/b", false},     {L"C:a", false},  {L"a*b", false},
      {L"a?b", false},    {L"a\"b", false},    {L"<a>", false},     {L"a|b", false},  {L"a\tb", false},
      {L"a\x7F", false},  {L"con.zip", false}, {L"COM1", false},
  };
  for (const auto& n : names) EXPECT_EQ(tk::IsPlainFileName(n.first), n.second) << std::string(n.first.begin(), n.first.end());
}

}  // namespace
