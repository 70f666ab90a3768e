#pragma once
// The program's byte strings are code page 936; the system's wide calls take UTF-16. Every
// conversion between them names the code page, so a system with another ANSI code page reads
// the same bytes the same way.
#include <windows.h>

#include <string>
#include <string_view>

namespace tk {

constexpr UINT kCodePage936 = 936;

// Code page 936 characters are one byte, or a lead byte (0x81-0xFE) and a trail byte.
constexpr bool IsLeadByte936(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsTrailByte936(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Two ways to step through code page 936 bytes; both give the length (1 or 2) of the
// character at text[i], i < size, and agree on well-formed text.
enum class Stepping {
  // As the code page decodes: a lead byte pairs only with a valid trail byte, so a stray
  // lead byte never swallows a line end or an ASCII delimiter after it.
  ValidTrail,
  // As the system's CharNextExA steps: a lead byte takes whatever byte follows it. The
  // manifest has always been searched this way, so a "/" after a lead byte is no marker.
  LeadTakesNext,
};
inline size_t CharLength936(const char* text, size_t size, size_t i, Stepping stepping = Stepping::ValidTrail) {
  if (!IsLeadByte936(static_cast<unsigned char>(text[i])) || i + 1 >= size) return 1;
  return stepping == Stepping::LeadTakesNext || IsTrailByte936(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

// The first position >= from where `pattern` starts on a character boundary, or npos.
size_t FindCharacterwise(const std::string& text, const std::string& pattern, size_t from = 0,
                         Stepping stepping = Stepping::ValidTrail);

// `size` bytes of `codePage` text as UTF-16; with `strict`, false for a byte sequence the code
// page does not define (otherwise such bytes become replacement characters).
bool ToWide(const char* data, size_t size, UINT codePage, bool strict, std::wstring* out);

// Code page 936 <-> UTF-16. Characters code page 936 lacks become its default character.
std::wstring WideFrom936(std::string_view text);
std::string To936(const std::wstring& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace tk
