#pragma once
// The raw editor's text: the thesaurus's code page 936 bytes as UTF-8 and back, losslessly.
//
// The editor runs in UTF-8, which its component draws and measures with the system's UTF-16
// text functions, the same on every system whatever its ANSI code page. Every character that
// code page 936 maps both ways becomes its UTF-8; every other byte (a stray lead byte, 0xFF,
// a pair the code page does not define) becomes one character of a private range that code
// page 936 never yields, U+F780..U+F7FF for 0x80..0xFF, and turns back into that byte. Text
// the user did not touch thus keeps its bytes, however malformed.
#include <cstddef>
#include <string>

namespace app {

// The first of the 128 characters that stand for raw bytes 0x80..0xFF (U+F780).
constexpr unsigned kRawByteBase = 0xF700;

// The bytes as the editor's UTF-8 text.
std::string EditorTextFrom936(const std::string& bytes);

// The editor's UTF-8 text as code page 936 bytes. False when the text holds a character that
// code page 936 cannot hold; `unsavableAt` then gives its offset in the UTF-8 text and
// `unsavable` its UTF-8 bytes. Bytes that are no valid UTF-8 are kept as they are.
struct EditorBytes {
  std::string bytes;
  size_t unsavableAt = std::string::npos;
  std::string unsavable;
  explicit operator bool() const { return unsavableAt == std::string::npos; }
};
EditorBytes BytesFromEditorText(const std::string& utf8);

}  // namespace app
