#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The plug-in as the main program uses it: loaded by file, `cleanup` found by its plain name.
TEST(KestrumLibrary, CleanupExportRunsTwice) {
  const char* path = std::getenv("KESTRUM_DLL");
  ASSERT_NE(path, nullptr);
  HMODULE lib = ::LoadLibraryA(path);
  ASSERT_NE(lib, nullptr) << path;
  using Cleanup = void (*)();
  auto cleanup = reinterpret_cast<Cleanup>(::GetProcAddress(lib, "cleanup"));
  ASSERT_NE(cleanup, nullptr);
  cleanup();
  cleanup();
  // The process and its libraries are still usable after the trims.
  EXPECT_EQ(::GetProcAddress(lib, "cleanup"), reinterpret_cast<FARPROC>(cleanup));
  EXPECT_TRUE(::FreeLibrary(lib));
}

}  // namespace
