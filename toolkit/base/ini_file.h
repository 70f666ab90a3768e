#pragma once
// An INI file held as its bytes (code page 936). Lookups answer as the Windows profile
// functions do (GetPrivateProfileStringA with a buffer large enough for any value); edits
// change only the lines of the section or key concerned, as Windows edits a profile in place,
// and keep every other byte of the file. Nothing here touches the disk: callers load the
// bytes once and save Bytes() when they choose (see tk::SaveFileAtomically).
//
// The rules, as Windows applies them:
// - A UTF-8 byte-order mark at the start of the file is not part of the first line.
// - Lines end at CR LF, LF or CR. Blanks (tab, LF, VT, FF, CR, space, Ctrl+Z) around a line,
//   around a key name and around a value do not count.
// - A line whose first character is "[" and that holds a "]" later on is a section header;
//   the name lies between the "[" and the last "]" with its blanks removed. Double-byte
//   characters are units: a trail byte "]" or "[" (0x5D, 0x5B) is part of its character.
//   Unlike Windows, a "]" that ends the line closes the header even after a lead byte
//   ("[\x81]"), so that every row the keyword list shows is an entry that can be saved.
// - Other lines with "=" are keys of the section above them; lines without "=" (comments
//   among them) hold no value; lines before the first section belong to no section.
// - Section and key names match without regard to letter case (Unicode case, so full-width
//   Latin, Greek and Cyrillic letters too) and without their outer blanks. The first section
//   of a name is the one that answers, and in it the first key of a name.
// - A value enclosed in a pair of the same quotes (' or ") is read without them.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/base/held_bytes.h"

namespace tk {

class IniFile {
public:
  // An empty file.
  IniFile() : IniFile(HeldBytes()) {}
  explicit IniFile(std::string bytes) : IniFile(HeldBytes(std::move(bytes))) {}
  // The bytes as held (a file's snapshot among them): copies of this object share them.
  explicit IniFile(HeldBytes bytes);

  // The whole file as it now stands.
  std::string Bytes() const;
  // The same as consecutive pieces (views into this object, valid until the next edit).
  std::vector<std::string_view> Pieces() const;
  // The file as it now stands, in pieces that stay valid across later edits of this object
  // (the edited parts are copied; the rest views the bytes as taken) until it is replaced or
  // destroyed, so that they can be read while it changes.
  struct Kept {
    Kept() = default;
    Kept(Kept&&) = default;  // the copies' buffer moves with them: the views stay valid
    Kept& operator=(Kept&&) = default;
    Kept(const Kept&) = delete;  // a copy's views would point into the original
    Kept& operator=(const Kept&) = delete;
    std::vector<std::string_view> pieces;
    std::vector<char> copies;
  };
  Kept Keep() const;

  // True and the value when the section holds the key with a value.
  bool Find(std::string_view section, std::string_view key, std::string* value) const;
  // The value, empty when the section, the key or its value is missing.
  std::string Value(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  // The names of the sections in file order, as GetPrivateProfileSectionNamesA lists them
  // (sections with an empty name are left out).
  std::vector<std::string> SectionNames() const;
  // The names of the keys of the first section of the name in file order, each once (the
  // first line of a name is the one Value reads). Unlike the system's listing for a null
  // key, a name that repeats is given once and a line beginning with ";" counts like any other.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Writes the key: the value of its first occurrence in the first section of the name is
  // replaced (the rest of that line stays); a missing key is added after the section's last
  // line that is not blank; a missing section is added at the end of the file. New lines end
  // as the file's first line does (CR LF in a file without line ends). A key whose value
  // already reads so is left as it is. Returns the parts (see PartCount) that changed or were
  // added, in order (none when nothing changed).
  std::vector<size_t> SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first section of the name with all its lines (header to next header), as
  // the profile functions do; later sections of the name stay. Returns the part emptied,
  // none when there was no such section.
  std::vector<size_t> DeleteSection(std::string_view section);

  // The file in parts, in order: the text before the first header, then each section from
  // its header line to the next header (an empty part where a section was deleted).
  size_t PartCount() const { return begins_.size(); }
  std::string_view PartBytes(size_t part) const;

  // Whether the part's text was changed since the bytes were taken.
  bool PartEdited(size_t part) const { return (begins_[part] & kEdited) != 0; }

private:
  // Parts lie side by side in original_: a part ends where the next begins (the last at the
  // end), so one offset each is enough. Sections added later begin at the end of original_.
  // The top bit marks a part whose text is now in edited_ (empty for a deleted section); only
  // the parts changed since the bytes were taken are held twice.
  static constexpr unsigned kEdited = 0x80000000u;
  // The index of sections by name: open addressing over hashes of the folded names, each slot
  // a part + 1 (0 empty, kGone a deleted section's). A slot's name is folded again from the
  // part's header line when its hash leads there, so no name is held twice. Sections of one
  // name follow one another along their probe sequence in file order, so the first one found
  // is the first of the file, and a later one answers once the first is deleted.
  static constexpr unsigned kGone = 0xFFFFFFFFu;
  std::string_view Text(size_t part) const;
  std::string& Edit(size_t part);
  size_t FirstSection(std::string_view section) const;  // PartCount() when missing
  // The slot holding the first section of the folded name, slots_.size() when there is none.
  size_t SlotOf(const std::string& folded) const;
  void Index(size_t part, const std::string& folded);
  void Reindex(size_t slots);
  std::string LineEnd() const;

  HeldBytes original_;
  std::vector<unsigned> begins_;
  std::unordered_map<size_t, std::string> edited_;
  std::vector<unsigned> slots_;
  size_t slotsUsed_ = 0;  // deleted ones included
};

// 3 when the bytes start with a UTF-8 byte-order mark, else 0.
size_t Utf8MarkLength(std::string_view bytes);

// The comparison form of a section or key name: outer blanks removed, letters folded to one
// case. Two names match when their forms are equal.
std::string FoldIniName(std::string_view name);

}  // namespace tk
