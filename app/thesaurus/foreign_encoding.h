#pragma once
// Thesauri saved by other editors. The program reads and writes the thesaurus as code page
// 936, but Notepad and most current editors save UTF-8, often behind a byte-order mark. Such
// a file is recognised, shown as the user wrote it, and written only once converted to 936:
// two encodings are never mixed in one file.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// True for UTF-8 that code page 936 would misread: a byte-order mark or not, valid UTF-8
// throughout, with at least one character beyond ASCII. A byte-order mark before text that
// is not UTF-8 (or is ASCII alone) leaves a code page 936 file, read past the mark.
bool IsForeignUtf8(std::string_view bytes);

struct Conversion936 {
  std::string bytes;               // the text in code page 936, without the byte-order mark
  std::vector<char32_t> leftOut;   // characters 936 cannot hold, each once, in order of first use
};
// The UTF-8 text (a byte-order mark stripped) in code page 936. Characters 936 cannot hold
// exactly are left out whole, never written as a substitute or half of a pair.
Conversion936 ConvertUtf8To936(std::string_view bytes);

// The text in code page 936 when every character of it has an exact form there; false (and
// nothing to be written) otherwise.
bool ExactlyIn936(const std::wstring& text, std::string* bytes);

// The characters as the user can find them in another editor: "U+00E9、U+1F600".
std::string CharacterCodes(const std::vector<char32_t>& characters, size_t shownAtMost);

}  // namespace app
