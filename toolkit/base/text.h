#pragma once
// The program's byte strings are code page 936; the system's wide calls take UTF-16. Every
// conversion between them names the code page, so a system with another ANSI code page reads
// the same bytes the same way.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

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

// Many code page 936 texts as UTF-16 in one buffer, each ended by a zero: converted in one go
// (on a worker, say) for a list that takes them one by one.
class WideTexts {
public:
  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  const wchar_t* operator[](size_t i) const { return text_.data() + starts_[i]; }
  // The units of all texts with their zeros.
  size_t Units() const { return text_.size(); }

private:
  template <typename Texts>
  friend WideTexts WideTextsFrom936(const Texts& texts);
  std::wstring text_;
  std::vector<size_t> starts_;
};

template <typename Texts>
WideTexts WideTextsFrom936(const Texts& texts) {
  WideTexts wide;
  // A character of code page 936 is one or two bytes and one UTF-16 unit (a byte it does not
  // define becomes one replacement character): a text's bytes bound its units.
  size_t room = 0;
  for (const auto& t : texts) room += t.size() + 1;
  wide.text_.resize(room);
  wide.starts_.reserve(texts.size());
  size_t at = 0;
  for (const auto& t : texts) {
    wide.starts_.push_back(at);
    int n = t.empty() ? 0
                      : MultiByteToWideChar(kCodePage936, 0, t.data(), static_cast<int>(t.size()), &wide.text_[at],
                                            static_cast<int>(wide.text_.size() - at));
    at += static_cast<size_t>(n > 0 ? n : 0);
    wide.text_[at++] = L'\0';
  }
  wide.text_.resize(at);
  return wide;
}

}  // namespace tk
