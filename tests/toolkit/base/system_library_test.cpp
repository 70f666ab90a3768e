#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "toolkit/base/system_library.h"
#include "toolkit/base/text.h"

namespace {

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = L"";
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& start) {
  return text.size() >= start.size() && _wcsnicmp(text.c_str(), start.c_str(), start.size()) == 0;
}

}  // namespace

TEST(SystemLibrary, LoadsFromTheSystemFolderAtFirstUseAndCalls) {
  // A library the test itself does not import, so that the first use is what loads it.
  tk::SystemLibrary library(L"dwmapi.dll");
  ASSERT_EQ(GetModuleHandleW(L"dwmapi.dll"), nullptr) << "the test must not import it";
  const tk::SystemFunction<decltype(::GetTickCount)> nothing{library, "NoSuchExport", 0};
  EXPECT_EQ(nothing(), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  HMODULE module = library.Module();
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(StartsWithNoCase(ModulePath(module), SystemFolder() + L"\\")) << tk::To936(ModulePath(module));
  EXPECT_EQ(library.Module(), module) << "loaded once";

  tk::SystemLibrary kernel(L"kernel32.dll");
  const tk::SystemFunction<decltype(::GetCurrentProcessId)> processId{kernel, "GetCurrentProcessId", 0};
  EXPECT_TRUE(processId.Available());
  EXPECT_EQ(processId(), GetCurrentProcessId());
}

// A file of the library's name in the current folder or beside the program is never loaded
// in its place (the program folder of a portable copy is often writable by anyone), and a
// library that cannot be had makes the call fail with the function's own failure value and
// an error that the message names.
TEST(SystemLibrary, NeverLoadsACopyBesideTheProgramAndFailsClearly) {
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  folder.resize(folder.find_last_of(L'\\'));
  // Any loadable image will do as the planted file: this test's own executable.
  const std::wstring planted = folder + L"\\repliqo-planted.dll";
  ASSERT_TRUE(CopyFileW(self, planted.c_str(), FALSE));
  wchar_t current[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, current);
  SetCurrentDirectoryW(folder.c_str());

  tk::SystemLibrary library(L"repliqo-planted.dll");
  const tk::SystemFunction<decltype(::GetCurrentProcessId)> call{library, "GetCurrentProcessId", 0};
  EXPECT_FALSE(call.Available());
  SetLastError(0);
  EXPECT_EQ(call(), 0u) << "the failure value, not a crash";
  const DWORD error = GetLastError();
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(library.Module(), nullptr);
  EXPECT_EQ(tk::FailureText(library, error), "系统组件 repliqo-planted.dll 无法加载（错误 126）");

  SetCurrentDirectoryW(current);
  DeleteFileW(planted.c_str());
}
