#include "app/thesaurus/editor_text.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/base/text.h"

namespace app {

namespace {

// Code page 936 both ways, restricted to the characters that go there and back unchanged:
// toWide by the byte (0x80..0xFF) or the pair (lead << 8 | trail), toBytes by the UTF-16
// unit; 0 where there is none. ASCII is the same in both and is not in the tables.
struct Tables {
  std::vector<uint16_t> toWide = std::vector<uint16_t>(0x10000, 0);
  std::vector<uint16_t> toBytes = std::vector<uint16_t>(0x10000, 0);
};

bool IsRawByteCharacter(unsigned unit) { return unit >= kRawByteBase + 0x80 && unit <= kRawByteBase + 0xFF; }

// A unit that may stand for bytes in the editor: not ASCII (which a byte above 0x7F never
// is), no surrogate, none of the raw-byte characters. A single byte that the code page maps to
// a private-use character (0xFF on some systems) reads better as the raw byte it is.
bool Acceptable(unsigned unit, bool single) {
  if (unit < 0x80 || (unit >= 0xD800 && unit <= 0xDFFF) || IsRawByteCharacter(unit)) return false;
  return !(single && unit >= 0xE000 && unit <= 0xF8FF);
}

void Accept(Tables& t, unsigned code, wchar_t unit, bool single) {
  if (!Acceptable(unit, single) || t.toBytes[unit] != 0) return;
  t.toWide[code] = static_cast<uint16_t>(unit);
  t.toBytes[unit] = static_cast<uint16_t>(code);
}

// One character's bytes, converted there and back one at a time.
void TryOne(Tables& t, const char* bytes, int size, unsigned code) {
  wchar_t unit = 0;
  if (MultiByteToWideChar(tk::kCodePage936, MB_ERR_INVALID_CHARS, bytes, size, &unit, 1) != 1) return;
  char back[4] = {};
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(tk::kCodePage936, 0, &unit, 1, back, sizeof back, nullptr, &usedDefault) != size ||
      usedDefault || std::string(back, size) != std::string(bytes, size))
    return;
  Accept(t, code, unit, size == 1);
}

Tables BuildTables() {
  Tables t;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const char one = static_cast<char>(byte);
    TryOne(t, &one, 1, byte);
  }
  // The pairs of one lead byte converted together, there and back; a lead byte whose pairs
  // do not all come back two bytes each is done pair by pair.
  std::string pairs;
  std::vector<unsigned> codes;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    pairs.clear();
    codes.clear();
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!tk::IsTrailByte936(static_cast<unsigned char>(trail))) continue;
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail);
      codes.push_back(lead << 8 | trail);
    }
    const int count = static_cast<int>(codes.size());
    std::wstring units(codes.size(), L'\0');
    std::string back(pairs.size() + 2, '\0');
    BOOL usedDefault = FALSE;
    const bool together =
        MultiByteToWideChar(tk::kCodePage936, MB_ERR_INVALID_CHARS, pairs.data(), count * 2, &units[0], count) ==
            count &&
        WideCharToMultiByte(tk::kCodePage936, 0, units.data(), count, &back[0], static_cast<int>(back.size()),
                            nullptr, &usedDefault) == count * 2 &&
        !usedDefault;
    for (int i = 0; i < count; ++i) {
      if (together) {
        if (back.compare(i * 2, 2, pairs, i * 2, 2) == 0) Accept(t, codes[i], units[i], false);
      } else {
        TryOne(t, pairs.data() + i * 2, 2, codes[i]);
      }
    }
  }
  return t;
}

const Tables& Table() {
  static const Tables tables = BuildTables();
  return tables;
}

// The code point of the well-formed UTF-8 sequence at text[i] and its length; 0 for a byte
// that starts none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
size_t DecodeUtf8(const std::string& text, size_t i, unsigned* point) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  unsigned value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *point = value;
  return length;
}

// A character's UTF-8 (a unit below 0x10000, not ASCII) written at `out`; its length.
inline size_t PutUtf8(char* out, unsigned unit) {
  if (unit < 0x800) {
    out[0] = static_cast<char>(0xC0 | unit >> 6);
    out[1] = static_cast<char>(0x80 | (unit & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | unit >> 12);
  out[1] = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (unit & 0x3F));
  return 3;
}

}  // namespace

// Written in place into one buffer, sized for text that is mostly pairs (two bytes become
// three) and grown only where the text is more than that: the file of a large thesaurus is
// converted in a few milliseconds, not a character at a time through the string's appends.
std::string EditorTextFrom936(std::string_view bytes) {
  const Tables& t = Table();
  const size_t n = bytes.size();
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out(n + n / 2 + 16, '\0');
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    // The most one step writes: a pair the code page does not define, two raw bytes.
    if (out.size() - o < 6) out.resize(out.size() * 2);
    char* at = &out[o];
    const unsigned char c = in[i];
    if (c < 0x80) {
      *at = static_cast<char>(c);
      ++o, ++i;
      continue;
    }
    if (tk::IsLeadByte936(c) && i + 1 < n && tk::IsTrailByte936(in[i + 1])) {
      const unsigned char trail = in[i + 1];
      const unsigned unit = t.toWide[c << 8 | trail];
      if (unit != 0) {
        o += PutUtf8(at, unit);
      } else {
        // A pair the code page does not define: both its bytes, as they are.
        o += PutUtf8(at, kRawByteBase + c);
        o += PutUtf8(at + 3, kRawByteBase + trail);
      }
      i += 2;
      continue;
    }
    const unsigned unit = t.toWide[c];
    o += PutUtf8(at, unit != 0 ? unit : kRawByteBase + c);
    ++i;
  }
  out.resize(o);
  return out;
}

std::vector<size_t> LineAlignedCuts(std::string_view bytes, size_t piece) {
  std::vector<size_t> cuts;
  piece = piece == 0 ? 1 : piece;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t feed = bytes.size() - start > piece ? bytes.find('\n', start + piece - 1) : std::string_view::npos;
    start = feed == std::string_view::npos ? bytes.size() : feed + 1;
    cuts.push_back(start);
  }
  return cuts;
}

// Four bytes at a time: the count of their high bits.
size_t EditorTextSizeEstimate(std::string_view bytes) {
  size_t high = 0, i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + i, 4);
    high += ((word & 0x80808080u) >> 7) * 0x01010101u >> 24;
  }
  for (; i < bytes.size(); ++i) high += static_cast<unsigned char>(bytes[i]) >> 7;
  return bytes.size() + high / 2;
}

EditorBytes BytesFromEditorText(const std::string& utf8) {
  const Tables& t = Table();
  EditorBytes result;
  std::string& out = result.bytes;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      size_t end = i + 1;
      while (end < n && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
      out.append(utf8, i, end - i);
      i = end;
      continue;
    }
    unsigned point = 0;
    const size_t length = DecodeUtf8(utf8, i, &point);
    if (length == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (IsRawByteCharacter(point)) {
      out += static_cast<char>(point - kRawByteBase);
    } else if (point <= 0xFFFF && t.toBytes[point] != 0) {
      const unsigned code = t.toBytes[point];
      if (code > 0xFF) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      result.unsavableAt = i;
      result.unsavable = utf8.substr(i, length);
      out.clear();
      return result;
    }
    i += length;
  }
  return result;
}

}  // namespace app
