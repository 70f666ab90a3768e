// The test programs' main: GoogleTest's, except that a program whose cases all passed or were
// skipped (GTEST_SKIP, e.g. no tmpfs on this machine), with at least one skipped, ends with
// the code CTest reads as "skipped" (SKIP_RETURN_CODE in repliqo_add_test). A failure always
// wins: a matched output pattern would have hidden it.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (failed == 0 && unit.skipped_test_count() > 0) {
    std::printf("%d of %d cases skipped: reported to CTest as skipped\n", unit.skipped_test_count(),
                unit.total_test_count());
    return 77;
  }
  return failed;
}
