#include "toolkit/ini_file.h"

#include <windows.h>

#include <cstring>

namespace tk {

namespace {

// The characters the profile functions treat as blanks (Ctrl+Z is a DOS end of file).
bool IsIniBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Code page 936: a lead byte and a valid trail byte form one character.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
size_t CharLength(std::string_view text, size_t i) {
  return (IsLeadByte(text[i]) && i + 1 < text.size() && IsTrailByte(text[i + 1])) ? 2 : 1;
}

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
bool HeaderName(std::string_view line, std::string_view* name) {
  std::string_view content = Trim(line);
  if (content.empty() || content[0] != '[') return false;
  size_t close = std::string_view::npos;
  for (size_t i = 1; i < content.size(); i += CharLength(content, i))
    if (content[i] == ']') close = i;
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

}  // namespace

std::string FoldIniName(std::string_view name) {
  std::string_view trimmed = Trim(name);
  // The profile functions compare names as UTF-16 without regard to case; the folded form is
  // the lower-case UTF-16 text, kept as bytes.
  std::wstring wide;
  bool ascii = true;
  for (unsigned char c : trimmed) ascii = ascii && c < 0x80;
  if (ascii) {
    wide.resize(trimmed.size());
    for (size_t i = 0; i < trimmed.size(); ++i) {
      unsigned char c = trimmed[i];
      wide[i] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    }
  } else {
    int n = MultiByteToWideChar(936, 0, trimmed.data(), static_cast<int>(trimmed.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(936, 0, trimmed.data(), static_cast<int>(trimmed.size()), &wide[0], n);
    if (n > 0) CharLowerBuffW(&wide[0], static_cast<DWORD>(n));
  }
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

struct IniFile::Part {
  std::string bytes;   // from the start of the header line to the start of the next header
  std::string folded;  // folded section name
  bool isSection = false;
  bool deleted = false;

  // Finds the first key line of the name; [valueBegin, lineEnd) is what follows its "=".
  bool FindKey(const std::string& foldedKey, size_t* valueBegin, size_t* lineEnd) const {
    bool found = false;
    std::string_view text(bytes);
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
};

IniFile::IniFile() = default;
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile::IniFile(const IniFile& other) : sections_(other.sections_) {
  parts_.reserve(other.parts_.size());
  for (const auto& p : other.parts_) parts_.push_back(std::make_unique<Part>(*p));
}

IniFile& IniFile::operator=(const IniFile& other) {
  if (this != &other) *this = IniFile(other);
  return *this;
}

IniFile::IniFile(std::string_view bytes) {
  auto preamble = std::make_unique<Part>();
  parts_.push_back(std::move(preamble));
  size_t partStart = 0;
  ForEachLine(bytes, 0, [&](size_t begin, size_t end, size_t) {
    std::string_view name;
    if (!HeaderName(bytes.substr(begin, end - begin), &name)) return true;
    parts_.back()->bytes.assign(bytes.data() + partStart, begin - partStart);
    auto part = std::make_unique<Part>();
    part->isSection = true;
    part->folded = FoldIniName(name);
    parts_.push_back(std::move(part));
    Index(parts_.size() - 1);
    partStart = begin;
    return true;
  });
  parts_.back()->bytes.assign(bytes.data() + partStart, bytes.size() - partStart);
}

void IniFile::Index(size_t part) { sections_[parts_[part]->folded].push_back(part); }

const IniFile::Part* IniFile::FirstSection(std::string_view section) const {
  auto it = sections_.find(FoldIniName(section));
  return it == sections_.end() ? nullptr : parts_[it->second.front()].get();
}

IniFile::Part* IniFile::FirstSection(std::string_view section) {
  return const_cast<Part*>(static_cast<const IniFile*>(this)->FirstSection(section));
}

std::string IniFile::Bytes() const {
  size_t size = 0;
  for (const auto& p : parts_) size += p->bytes.size();
  std::string out;
  out.reserve(size);
  for (const auto& p : parts_) out += p->bytes;
  return out;
}

bool IniFile::Find(std::string_view section, std::string_view key, std::string* value) const {
  const Part* part = FirstSection(section);
  if (!part) return false;
  size_t valueBegin = 0, lineEnd = 0;
  if (!part->FindKey(FoldIniName(key), &valueBegin, &lineEnd)) return false;
  if (value) {
    std::string_view v = Unquote(Trim(std::string_view(part->bytes).substr(valueBegin, lineEnd - valueBegin)));
    value->assign(v.data(), v.size());
  }
  return true;
}

std::string IniFile::Value(std::string_view section, std::string_view key) const {
  std::string value;
  Find(section, key, &value);
  return value;
}

bool IniFile::HasSection(std::string_view section) const { return FirstSection(section) != nullptr; }

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& p : parts_) {
    if (!p->isSection || p->deleted) continue;
    std::string_view name;
    size_t headerEnd = 0;
    ForEachLine(p->bytes, 0, [&](size_t, size_t end, size_t) { headerEnd = end; return false; });
    if (HeaderName(std::string_view(p->bytes).substr(0, headerEnd), &name) && !name.empty())
      names.emplace_back(name);
  }
  return names;
}

std::string IniFile::LineEnd() const {
  for (const auto& p : parts_) {
    const std::string& b = p->bytes;
    for (size_t i = 0; i < b.size(); ++i) {
      if (b[i] == '\n') return "\n";
      if (b[i] == '\r') return (i + 1 < b.size() && b[i + 1] == '\n') ? "\r\n" : "\r";
    }
  }
  return "\r\n";
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::string lineEnd = LineEnd();
  std::string keyLine;
  keyLine.reserve(key.size() + value.size() + 3);
  keyLine.append(key).append("=").append(value).append(lineEnd);

  if (Part* part = FirstSection(section)) {
    size_t valueBegin = 0, end = 0;
    if (part->FindKey(FoldIniName(key), &valueBegin, &end)) {
      part->bytes.replace(valueBegin, end - valueBegin, value.data(), value.size());
      return;
    }
    // After the last line that is not blank: blank lines before the next header stay there.
    size_t insertAt = 0;
    bool ended = true;
    ForEachLine(part->bytes, 0, [&](size_t begin, size_t lineEndAt, size_t next) {
      if (!Trim(std::string_view(part->bytes).substr(begin, lineEndAt - begin)).empty()) {
        insertAt = next;
        ended = next > lineEndAt;
      }
      return true;
    });
    if (!ended) keyLine.insert(0, lineEnd);
    part->bytes.insert(insertAt, keyLine);
    return;
  }

  // A new section at the end of the file, on a line of its own.
  for (size_t i = parts_.size(); i-- > 0;) {
    std::string& last = parts_[i]->bytes;
    if (last.empty()) continue;
    if (!IsLineEnd(last.back())) last += lineEnd;
    break;
  }
  auto part = std::make_unique<Part>();
  part->isSection = true;
  part->folded = FoldIniName(section);
  part->bytes.reserve(section.size() + keyLine.size() + 4);
  part->bytes.append("[").append(section).append("]").append(lineEnd).append(keyLine);
  parts_.push_back(std::move(part));
  Index(parts_.size() - 1);
}

bool IniFile::DeleteSection(std::string_view section) {
  auto it = sections_.find(FoldIniName(section));
  if (it == sections_.end()) return false;
  for (size_t index : it->second) {
    Part& part = *parts_[index];
    part.deleted = true;
    std::string().swap(part.bytes);
  }
  sections_.erase(it);
  return true;
}

}  // namespace tk
