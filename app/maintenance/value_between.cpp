#include "app/maintenance/value_between.h"

namespace app {

std::string ValueBetween(const std::string& text, const std::string& key, const std::string& terminator) {
  size_t p = text.find(key);
  if (p == std::string::npos) return {};
  size_t start = p + key.size();
  size_t q = text.find(terminator, start);
  if (q == std::string::npos) return {};
  return text.substr(start, q - start);
}

}  // namespace app
