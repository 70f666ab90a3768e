#pragma once
// Finding entries by any part of their keyword or replies. Texts are code page 936; they are
// compared character by character (a match never begins on a trail byte, so the trail byte of
// a double-byte character is never taken for an ASCII letter), with ASCII and full-width Latin
// letters folded to one case and every other character, blanks too, as typed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The text with A-Z and full-width Ａ-Ｚ turned into their small letters; trail bytes stay.
std::string FoldForSearch(std::string_view text);

// The folded keywords and replies of a list of entries, searched per keystroke.
class SearchIndex {
public:
  // One row per entry: its keyword and its replies (one string each).
  void Clear();
  void AddRow(std::string_view keyword, const std::vector<std::string>& replies);
  size_t Rows() const { return starts_.size(); }

  // The rows (ascending) whose keyword or any reply contains the text; every row for an
  // empty text. With `within` only those rows are searched (the result of a shorter text that
  // this one extends).
  std::vector<size_t> Find(std::string_view text, const std::vector<size_t>* within = nullptr) const;

private:
  bool IsBoundary(size_t at) const { return !(trail_[at >> 3] & (1u << (at & 7))); }
  size_t FindIn(std::string_view folded, size_t from, size_t end) const;
  // The rows' texts one after another, each piece (keyword, reply) ended by a zero byte,
  // which no text holds, so that no match runs from one piece into the next.
  std::string text_;
  std::vector<unsigned char> trail_;  // one bit per byte of text_: set on trail bytes
  std::vector<size_t> starts_;        // where each row's text begins
};

}  // namespace app
