#pragma once
// Long replies for the delivery tests and benchmark: Chinese, ASCII and full-width marks in
// code page 936, of an exact length in bytes.
#include <cstddef>
#include <string>

namespace test_text {

// `bytes` bytes; `salt` shifts the pattern so that replies of the same length differ. The
// last byte is ASCII when a double-byte character would not fit.
inline std::string MixedText(size_t bytes, size_t salt = 0) {
  const char* pieces[] = {"回", "复", "a", "语", "，", "Z", "好", "9", " ", "長"};
  constexpr size_t kPieces = sizeof pieces / sizeof pieces[0];
  std::string text;
  for (size_t i = salt; text.size() < bytes; ++i) {
    std::string piece = pieces[i % kPieces];
    if (text.size() + piece.size() > bytes) piece = "x";
    text += piece;
  }
  return text;
}

}  // namespace test_text
