#pragma once
#include <string>

namespace app {

// The text between the first `key` in `text` and the next `terminator` after it (byte
// search). Empty when the key is missing or no terminator follows it.
std::string ValueBetween(const std::string& text, const std::string& key, const std::string& terminator);

}  // namespace app
