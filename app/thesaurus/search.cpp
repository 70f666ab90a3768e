#include "app/thesaurus/search.h"

#include <algorithm>

#include "toolkit/base/text.h"

namespace app {

namespace {

// Full-width capital letters are A3 C1 to A3 DA in code page 936, their small letters 0x20 on.
constexpr unsigned char kFullWidthLead = 0xA3;

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string out(text);
  const size_t size = out.size();
  for (size_t i = 0; i < size;) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    const size_t unit = tk::CharLength936(out.data(), size, i);
    if (unit == 1) {
      if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 0x20);
    } else if (c == kFullWidthLead) {
      const unsigned char t = static_cast<unsigned char>(out[i + 1]);
      if (t >= 0xC1 && t <= 0xDA) out[i + 1] = static_cast<char>(t + 0x20);
    }
    i += unit;
  }
  return out;
}

void SearchIndex::Clear() {
  text_.clear();
  trail_.clear();
  starts_.clear();
}

void SearchIndex::AddRow(std::string_view keyword, const std::vector<std::string>& replies) {
  starts_.push_back(text_.size());
  auto add = [this](std::string_view piece) {
    const size_t at = text_.size();
    text_ += FoldForSearch(piece);
    text_ += '\0';
    trail_.resize((text_.size() + 7) / 8, 0);
    const char* p = text_.data();
    const size_t end = text_.size() - 1;
    for (size_t i = at; i < end;) {
      const size_t unit = tk::CharLength936(p, end, i);
      if (unit == 2) trail_[(i + 1) >> 3] |= static_cast<unsigned char>(1u << ((i + 1) & 7));
      i += unit;
    }
  };
  add(keyword);
  for (const std::string& reply : replies) add(reply);
}

// The first match in [from, end) that begins on a character boundary; npos for none. A text
// of whole characters that begins on a boundary and equals the bytes there also ends on one.
size_t SearchIndex::FindIn(std::string_view folded, size_t from, size_t end) const {
  const std::string_view all(text_);
  while (from < end) {
    size_t at = all.find(folded, from);
    if (at == std::string_view::npos || at + folded.size() > end) return std::string_view::npos;
    if (IsBoundary(at)) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

std::vector<size_t> SearchIndex::Find(std::string_view text, const std::vector<size_t>* within) const {
  std::vector<size_t> rows;
  const size_t count = starts_.size();
  auto endOf = [&](size_t row) { return row + 1 < count ? starts_[row + 1] : text_.size(); };
  if (text.empty()) {
    if (within) return *within;
    rows.resize(count);
    for (size_t i = 0; i < count; ++i) rows[i] = i;
    return rows;
  }
  const std::string folded = FoldForSearch(text);
  rows.reserve(within ? within->size() : count);
  if (within) {
    for (size_t row : *within)
      if (row < count && FindIn(folded, starts_[row], endOf(row)) != std::string_view::npos) rows.push_back(row);
    return rows;
  }
  // One pass over all the texts: each match names its row (the rows are in text order, so
  // the row of the next match is found by stepping on), and the search goes on at the next row.
  size_t from = 0, row = 0;
  while (from < text_.size()) {
    size_t at = FindIn(folded, from, text_.size());
    if (at == std::string_view::npos) break;
    while (row + 1 < count && starts_[row + 1] <= at) ++row;
    rows.push_back(row);
    from = endOf(row);
  }
  return rows;
}

}  // namespace app
