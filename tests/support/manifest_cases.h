#pragma once
// Manifest texts shared by the tests of the two manifest readings: the updater's, which steps
// over double-byte characters, and the program's update check, a plain byte search.
#include <string>

namespace manifest_cases {

inline constexpr char kChain[] = "/oldversion=1.0/newversion=1.1/Popup=no/Url=none/Notice=/Upurl=dl/new/pkg.zip///";

// One reading of a value: the text, the key or marker, the terminator and what is read.
struct ValueCase {
  const char* what;
  std::string text, marker, terminator, expected;
};

}  // namespace manifest_cases
