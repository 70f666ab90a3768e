// The program's update check reads the manifest with a plain byte search (the updater's own
// reading steps over double-byte characters: tests/updater/flow/manifest_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "app/maintenance/value_between.h"
#include "tests/support/manifest_cases.h"

namespace {

using manifest_cases::kChain;
using manifest_cases::ValueCase;

TEST(ValueBetween, Rules) {
  const ValueCase cases[] = {
      {"old", kChain, "/oldversion=", "/", "1.0"},
      {"new", kChain, "/newversion=", "/", "1.1"},
      {"first key counts", "/newversion=2/newversion=3/", "/newversion=", "/", "2"},
      {"missing key", "/newversion=2/", "/oldversion=", "/", ""},
      {"missing terminator", "/oldversion=1.0", "/oldversion=", "/", ""},
      {"terminator right after key", "/oldversion=/x", "/oldversion=", "/", ""},
      {"longer terminator", kChain, "/Upurl=", "///", "dl/new/pkg.zip"},
      {"empty text", "", "/oldversion=", "/", ""},
      // Plain byte search: a match may start on the second byte of a pair.
      {"byte search", "\x81/oldversion=7/", "/oldversion=", "/", "7"},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(app::ValueBetween(c.text, c.marker, c.terminator), c.expected) << c.what;
}

}  // namespace
