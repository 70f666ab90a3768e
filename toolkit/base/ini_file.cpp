#include "toolkit/base/ini_file.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "toolkit/base/text.h"

namespace tk {

namespace {

// The characters the profile functions treat as blanks (Ctrl+Z is a DOS end of file).
bool IsIniBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

size_t CharLength(std::string_view text, size_t i) { return CharLength936(text.data(), text.size(), i); }

std::string_view Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsIniBlank(text[begin])) ++begin;
  while (end > begin && IsIniBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Calls line(begin, end, next) for each line of text: [begin, end) is its content, next the
// start of the following line. CR and LF are never trail bytes, so they end lines wherever
// they stand. A CR LF pair ends one line (the LF would only add an empty one).
template <typename Line>
void ForEachLine(std::string_view text, size_t from, Line line) {
  size_t start = from;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    size_t next = end;
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    if (!line(start, end, next)) return;
    start = next;
  }
}

// The section name of a line, when the line is a header: "[" first (after blanks), then a
// "]" that is not the trail byte of a character; the name ends at the last such "]".
// (One exception, below: a line that ends in a lead byte and "]".)
bool HeaderName(std::string_view line, std::string_view* name) {
  std::string_view content = Trim(line);
  if (content.empty() || content[0] != '[') return false;
  size_t close = std::string_view::npos, last = 0;
  for (size_t i = 1; i < content.size(); i += CharLength(content, i)) {
    if (content[i] == ']') close = i;
    last = i;
  }
  // A lone lead byte just before the final "]" would take it as its trail, and the line,
  // which the keyword list shows as an entry, could never be found or saved again: the "]"
  // closes the header all the same.
  if (close == std::string_view::npos && content.size() >= 3 && last == content.size() - 2 && content.back() == ']')
    close = content.size() - 1;
  if (close == std::string_view::npos) return false;
  *name = Trim(content.substr(1, close - 1));
  return true;
}

// The value of a key line as the profile functions return it: blanks and one pair of
// enclosing quotes removed.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// Lower case of every double-byte character whose case differs (full-width Latin, Greek,
// Cyrillic, Roman numerals ...), as code page 936 codes; 0 where there is none. Made once.
const std::vector<unsigned short>& LowerDoubleByte() {
  static const std::vector<unsigned short> table = [] {
    std::vector<unsigned short> lower(65536, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        std::wstring wide;
        if (!ToWide(pair, 2, kCodePage936, true, &wide) || wide.size() != 1) continue;
        std::wstring folded = wide;
        CharLowerBuffW(&folded[0], 1);
        if (folded == wide) continue;
        // Only a lower case that code page 936 holds as a double-byte character of its own.
        const std::string back = To936(folded);
        if (back.size() == 2 && WideFrom936(back) == folded)
          lower[lead << 8 | trail] = static_cast<unsigned short>(static_cast<unsigned char>(back[0]) << 8 |
                                                                 static_cast<unsigned char>(back[1]));
      }
    }
    return lower;
  }();
  return table;
}

}  // namespace

std::string FoldIniName(std::string_view name) {
  // The profile functions compare names as UTF-16 without regard to case; the same letters
  // fold here, kept as code page 936 bytes.
  std::string_view trimmed = Trim(name);
  std::string folded(trimmed);
  for (size_t i = 0; i < folded.size();) {
    unsigned char c = folded[i];
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') folded[i] = static_cast<char>(c + ('a' - 'A'));
      ++i;
      continue;
    }
    if (CharLength(folded, i) == 2) {
      unsigned short lower = LowerDoubleByte()[c << 8 | static_cast<unsigned char>(folded[i + 1])];
      if (lower) {
        folded[i] = static_cast<char>(lower >> 8);
        folded[i + 1] = static_cast<char>(lower & 0xFF);
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return folded;
}

namespace {

// The first key line of the name in the text of a part; [valueBegin, lineEnd) is what
// follows its "=".
bool FindKey(std::string_view text, bool isSection, const std::string& foldedKey, size_t* valueBegin, size_t* lineEnd) {
  bool found = false;
  size_t bodyStart = 0;
  if (isSection) ForEachLine(text, 0, [&](size_t, size_t, size_t next) { bodyStart = next; return false; });
  ForEachLine(text, bodyStart, [&](size_t begin, size_t end, size_t) {
    std::string_view line = text.substr(begin, end - begin);
    size_t equals = line.find('=');  // "=" is never a trail byte
    if (equals == std::string_view::npos) return true;
    if (FoldIniName(line.substr(0, equals)) != foldedKey) return true;
    *valueBegin = begin + equals + 1;
    *lineEnd = end;
    found = true;
    return false;
  });
  return found;
}

}  // namespace

size_t Utf8MarkLength(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

namespace {

// FNV-1a over the folded name.
unsigned NameHash(std::string_view folded) {
  unsigned h = 2166136261u;
  for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The first line of a part's text.
std::string_view FirstLine(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  return text.substr(0, end);
}

// The number of slots for sections of the count: at most half of them in use.
size_t SlotsFor(size_t sections) {
  size_t slots = 16;
  while (slots < sections * 2) slots *= 2;
  return slots;
}

}  // namespace

IniFile::IniFile(HeldBytes bytes) : original_(std::move(bytes)) {
  const std::string_view text = original_.View();
  // Offsets are 31 bits: on this 32-bit program no file read into memory comes near 2 GB.
  begins_.reserve(text.size() / 64 + 2);
  begins_.push_back(0);
  std::vector<std::pair<unsigned, size_t>> hashes;  // of each section, in file order
  hashes.reserve(text.size() / 64 + 2);
  // The profile functions step over a UTF-8 byte-order mark: the first line starts after it,
  // and the mark stays with the text before the first section.
  ForEachLine(text, Utf8MarkLength(text), [&](size_t begin, size_t end, size_t) {
    std::string_view name;
    if (!HeaderName(text.substr(begin, end - begin), &name)) return true;
    begins_.push_back(static_cast<unsigned>(begin));
    hashes.emplace_back(NameHash(FoldIniName(name)), begins_.size() - 1);
    return true;
  });
  begins_.shrink_to_fit();
  slots_.assign(SlotsFor(hashes.size()), 0);
  const size_t mask = slots_.size() - 1;
  for (const auto& [hash, part] : hashes) {
    size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<unsigned>(part + 1);
  }
  slotsUsed_ = hashes.size();
}

std::string_view IniFile::Text(size_t part) const {
  if (begins_[part] & kEdited) return edited_.find(part)->second;
  const size_t begin = begins_[part];
  const size_t end = part + 1 < begins_.size() ? (begins_[part + 1] & ~kEdited) : original_.size();
  return original_.View().substr(begin, end - begin);
}

std::string& IniFile::Edit(size_t part) {
  if (begins_[part] & kEdited) return edited_.find(part)->second;
  std::string& text = edited_[part];
  text.assign(Text(part));
  begins_[part] |= kEdited;
  return text;
}

std::string_view IniFile::PartBytes(size_t part) const { return Text(part); }

size_t IniFile::SlotOf(const std::string& folded) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = NameHash(folded) & mask;; at = (at + 1) & mask) {
    const unsigned slot = slots_[at];
    if (slot == 0) return slots_.size();
    if (slot == kGone) continue;
    std::string_view name;
    if (HeaderName(FirstLine(Text(slot - 1)), &name) && FoldIniName(name) == folded) return at;
  }
}

size_t IniFile::FirstSection(std::string_view section) const {
  const size_t slot = SlotOf(FoldIniName(section));
  return slot == slots_.size() ? begins_.size() : slots_[slot] - 1;
}

void IniFile::Index(size_t part, const std::string& folded) {
  if ((slotsUsed_ + 1) * 2 > slots_.size()) Reindex(SlotsFor(slotsUsed_ + 1));
  const size_t mask = slots_.size() - 1;
  size_t at = NameHash(folded) & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = static_cast<unsigned>(part + 1);
  ++slotsUsed_;
}

void IniFile::Reindex(size_t slots) {
  // Every section still there, in file order, so that repeated names keep their order; the
  // slots of deleted sections are dropped.
  slots_.assign(slots, 0);
  slotsUsed_ = 0;
  const size_t mask = slots - 1;
  for (size_t part = 1; part < begins_.size(); ++part) {
    std::string_view name;
    const std::string_view text = Text(part);
    if (text.empty() || !HeaderName(FirstLine(text), &name)) continue;
    size_t at = NameHash(FoldIniName(name)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<unsigned>(part + 1);
    ++slotsUsed_;
  }
}

std::vector<std::string_view> IniFile::Pieces() const {
  // The parts as taken lie side by side in original_: between two edited parts they make one
  // piece, so only the edited parts are visited (a save's pieces come once per save, and the
  // parts run to one per entry).
  std::vector<size_t> edited;
  edited.reserve(edited_.size());
  for (const auto& entry : edited_) edited.push_back(entry.first);
  std::sort(edited.begin(), edited.end());
  std::vector<std::string_view> pieces;
  pieces.reserve(edited.size() * 2 + 1);
  const std::string_view original = original_.View();
  auto run = [&](size_t from, size_t to) {  // the parts [from, to), none of them edited
    if (from >= to) return;
    const size_t begin = begins_[from];
    const size_t end = to < begins_.size() ? (begins_[to] & ~kEdited) : original_.size();
    if (end > begin) pieces.push_back(original.substr(begin, end - begin));
  };
  size_t from = 0;
  for (size_t part : edited) {
    run(from, part);
    const std::string& text = edited_.find(part)->second;
    if (!text.empty()) pieces.push_back(text);
    from = part + 1;
  }
  run(from, begins_.size());
  return pieces;
}

IniFile::Kept IniFile::Keep() const {
  Kept kept;
  kept.pieces = Pieces();
  // Only edited parts live outside original_, which no edit changes.
  const std::less<const char*> before;
  const char* const first = original_.data();
  const char* const end = first + original_.size();
  auto inOriginal = [&](std::string_view p) { return !before(p.data(), first) && !before(end, p.data() + p.size()); };
  size_t copied = 0;
  for (std::string_view p : kept.pieces)
    if (!inOriginal(p)) copied += p.size();
  kept.copies.resize(copied);
  size_t at = 0;
  for (std::string_view& p : kept.pieces) {
    if (inOriginal(p)) continue;
    std::memcpy(kept.copies.data() + at, p.data(), p.size());
    p = std::string_view(kept.copies.data() + at, p.size());
    at += p.size();
  }
  return kept;
}

std::string IniFile::Bytes() const {
  std::vector<std::string_view> pieces = Pieces();
  size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : pieces) out.append(p.data(), p.size());
  return out;
}

bool IniFile::Find(std::string_view section, std::string_view key, std::string* value) const {
  size_t index = FirstSection(section);
  if (index == begins_.size()) return false;
  std::string_view text = Text(index);
  size_t valueBegin = 0, lineEnd = 0;
  if (!FindKey(text, true, FoldIniName(key), &valueBegin, &lineEnd)) return false;
  if (value) {
    std::string_view v = Unquote(Trim(text.substr(valueBegin, lineEnd - valueBegin)));
    value->assign(v.data(), v.size());
  }
  return true;
}

std::string IniFile::Value(std::string_view section, std::string_view key) const {
  std::string value;
  Find(section, key, &value);
  return value;
}

bool IniFile::HasSection(std::string_view section) const { return FirstSection(section) != begins_.size(); }

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (size_t i = 1; i < begins_.size(); ++i) {
    std::string_view name;
    if (HeaderName(FirstLine(Text(i)), &name) && !name.empty()) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const size_t index = FirstSection(section);
  if (index == begins_.size()) return names;
  std::string_view text = Text(index);
  size_t bodyStart = 0;
  ForEachLine(text, 0, [&](size_t, size_t, size_t next) { bodyStart = next; return false; });
  std::unordered_set<std::string> seen;
  ForEachLine(text, bodyStart, [&](size_t begin, size_t end, size_t) {
    std::string_view line = text.substr(begin, end - begin);
    const size_t equals = line.find('=');  // "=" is never a trail byte
    if (equals == std::string_view::npos) return true;
    std::string_view name = Trim(line.substr(0, equals));
    if (seen.insert(FoldIniName(name)).second) names.emplace_back(name);
    return true;
  });
  return names;
}

std::string IniFile::LineEnd() const {
  for (size_t i = 0; i < begins_.size(); ++i) {
    std::string_view b = Text(i);
    for (size_t j = 0; j < b.size(); ++j) {
      if (b[j] == '\n') return "\n";
      if (b[j] == '\r') return (j + 1 < b.size() && b[j + 1] == '\n') ? "\r\n" : "\r";
    }
  }
  return "\r\n";
}

std::vector<size_t> IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::string lineEnd = LineEnd();
  std::string keyLine;
  keyLine.reserve(key.size() + value.size() + 3);
  keyLine.append(key).append("=").append(value).append(lineEnd);

  const size_t index = FirstSection(section);
  if (index != begins_.size()) {
    std::string_view text = Text(index);
    size_t valueBegin = 0, end = 0;
    if (FindKey(text, true, FoldIniName(key), &valueBegin, &end)) {
      // A value that reads the same already keeps its bytes (its blanks, its quotes).
      std::string present;
      if (Find(section, key, &present) && present == value) return {};
      Edit(index).replace(valueBegin, end - valueBegin, value.data(), value.size());
      return {index};
    }
    // After the last line that is not blank: blank lines before the next header stay there.
    size_t insertAt = 0;
    bool ended = true;
    ForEachLine(text, 0, [&](size_t begin, size_t lineEndAt, size_t next) {
      if (!Trim(text.substr(begin, lineEndAt - begin)).empty()) {
        insertAt = next;
        ended = next > lineEndAt;
      }
      return true;
    });
    if (!ended) keyLine.insert(0, lineEnd);
    Edit(index).insert(insertAt, keyLine);
    return {index};
  }

  // A new section at the end of the file, on a line of its own.
  std::vector<size_t> changed;
  for (size_t i = begins_.size(); i-- > 0;) {
    std::string_view last = Text(i);
    if (last.empty()) continue;
    if (!IsLineEnd(last.back()) && !(i == 0 && last.size() == Utf8MarkLength(last))) {
      Edit(i) += lineEnd;
      changed.push_back(i);
    }
    break;
  }
  const size_t part = begins_.size();
  begins_.push_back(static_cast<unsigned>(original_.size()) | kEdited);
  std::string& text = edited_[part];
  text.reserve(section.size() + keyLine.size() + 4);
  text.append("[").append(section).append("]").append(lineEnd).append(keyLine);
  Index(part, FoldIniName(section));
  changed.push_back(part);
  return changed;
}

std::vector<size_t> IniFile::DeleteSection(std::string_view section) {
  // As the profile functions delete: the first section of the name only; a later one of the
  // same name (in any letter case) then answers for it, being the next along the probe sequence.
  const size_t slot = SlotOf(FoldIniName(section));
  if (slot == slots_.size()) return {};
  const size_t index = slots_[slot] - 1;
  slots_[slot] = kGone;
  std::string().swap(edited_[index]);
  begins_[index] |= kEdited;
  return {index};
}

}  // namespace tk
