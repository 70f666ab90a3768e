#pragma once
// Test paths written as code page 936 text (most test folders have Chinese names) as the
// UTF-16 paths the toolkit takes.
#include <string>

#include "toolkit/base/text.h"

namespace testsupport {

inline std::wstring W(const std::string& path) { return tk::WideFrom936(path); }

}  // namespace testsupport
