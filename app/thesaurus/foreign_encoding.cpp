#include "app/thesaurus/foreign_encoding.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "toolkit/base/ini_file.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

// The UTF-16 units of the character starting at text[i] (1, or 2 for a surrogate pair).
size_t UnitsAt(const std::wstring& text, size_t i) {
  return (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
             ? 2
             : 1;
}

char32_t CodeAt(const std::wstring& text, size_t i, size_t units) {
  if (units == 1) return text[i];
  return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
}

// The UTF-16 units in code page 936 when every one of them has an exact form there.
bool Exactly936(const wchar_t* text, size_t size, std::string* out) {
  out->clear();
  if (size == 0) return true;
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(tk::kCodePage936, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(size), nullptr, 0, nullptr,
                              &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out->resize(static_cast<size_t>(n));
  WideCharToMultiByte(tk::kCodePage936, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(size), &(*out)[0], n, nullptr,
                      &usedDefault);
  // A round trip proves it: some code pages' converters do not report every substitute.
  std::wstring back;
  return !usedDefault && tk::ToWide(out->data(), out->size(), tk::kCodePage936, true, &back) &&
         back.compare(0, std::wstring::npos, text, size) == 0;
}

}  // namespace

bool IsForeignUtf8(std::string_view bytes) {
  const size_t mark = tk::Utf8MarkLength(bytes);
  std::string_view text = bytes.substr(mark);
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
  std::wstring wide;
  return tk::ToWide(text.data(), text.size(), CP_UTF8, true, &wide);
}

Conversion936 ConvertUtf8To936(std::string_view bytes) {
  Conversion936 result;
  const size_t mark = tk::Utf8MarkLength(bytes);
  std::wstring wide;
  tk::ToWide(bytes.data() + mark, bytes.size() - mark, CP_UTF8, false, &wide);
  // Halves until each piece converts or is one character: a few characters without a form
  // in 936 cost a few conversions, not one per character of the file.
  std::string piece;
  auto convert = [&](auto& self, size_t begin, size_t end) -> void {
    if (begin >= end) return;
    if (Exactly936(wide.data() + begin, end - begin, &piece)) {
      result.bytes += piece;
      return;
    }
    const size_t units = UnitsAt(wide, begin);
    if (end - begin <= units) {
      const char32_t code = CodeAt(wide, begin, units);
      if (std::find(result.leftOut.begin(), result.leftOut.end(), code) == result.leftOut.end())
        result.leftOut.push_back(code);
      return;
    }
    size_t middle = begin + (end - begin) / 2;
    if (UnitsAt(wide, middle - 1) == 2) --middle;  // not inside a pair
    if (middle <= begin) middle = begin + units;
    self(self, begin, middle);
    self(self, middle, end);
  };
  convert(convert, 0, wide.size());
  return result;
}

bool ExactlyIn936(const std::wstring& text, std::string* bytes) { return Exactly936(text.data(), text.size(), bytes); }

std::string CharacterCodes(const std::vector<char32_t>& characters, size_t shownAtMost) {
  std::string text;
  for (size_t i = 0; i < characters.size() && i < shownAtMost; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
    if (i) text += "、";
    text += code;
  }
  if (characters.size() > shownAtMost) text += "等 " + std::to_string(characters.size()) + " 个字符";
  return text;
}

}  // namespace app
