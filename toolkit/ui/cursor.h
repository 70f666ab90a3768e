#pragma once
#include <windows.h>

#include <string>

namespace tk {

// A cursor made from the bytes of a .cur file (its first image); null when the bytes are
// empty or not a cursor file, so the standard arrow shows.
HCURSOR CursorFromFileBytes(const std::string& bytes);

}  // namespace tk
