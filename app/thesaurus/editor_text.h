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
#include <string_view>
#include <vector>

namespace app {

// The first of the 128 characters that stand for raw bytes 0x80..0xFF (U+F780).
constexpr unsigned kRawByteBase = 0xF700;

// The bytes as the editor's UTF-8 text.
std::string EditorTextFrom936(std::string_view bytes);

// Where the bytes may be cut so that their pieces, each converted on its own, give exactly the
// whole's text: just after a line feed, since 0x0A is neither a lead nor a trail byte of code
// page 936 and the byte after it always starts a character. The ends of the pieces, each cut at
// the first line feed at least `piece` bytes after the last cut; the last end is the size.
// Empty for no bytes; one piece for bytes without a line feed to cut at.
std::vector<size_t> LineAlignedCuts(std::string_view bytes, size_t piece);

// The length of the bytes' editor text when it is ASCII and pairs of characters of three UTF-8
// bytes, as a thesaurus is: the room to make for it. Malformed bytes make the text longer,
// characters of two UTF-8 bytes shorter.
size_t EditorTextSizeEstimate(std::string_view bytes);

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
