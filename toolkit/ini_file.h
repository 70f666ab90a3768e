#pragma once
// An INI file held as its bytes (code page 936). Lookups answer as the Windows profile
// functions do (GetPrivateProfileStringA with a buffer large enough for any value); edits
// change only the lines of the section or key concerned, as Windows edits a profile in place,
// and keep every other byte of the file. Nothing here touches the disk: callers load the
// bytes once and save Bytes() when they choose (see tk::SaveFileAtomically).
//
// The rules, as Windows applies them:
// - Lines end at CR LF, LF or CR. Blanks (tab, LF, VT, FF, CR, space, Ctrl+Z) around a line,
//   around a key name and around a value do not count.
// - A line whose first character is "[" and that holds a "]" later on is a section header;
//   the name lies between the "[" and the last "]" with its blanks removed. Double-byte
//   characters are units: a trail byte "]" or "[" (0x5D, 0x5B) is part of its character.
// - Other lines with "=" are keys of the section above them; lines without "=" (comments
//   among them) hold no value; lines before the first section belong to no section.
// - Section and key names match without regard to letter case (Unicode case, so full-width
//   Latin, Greek and Cyrillic letters too) and without their outer blanks. The first section
//   of a name is the one that answers, and in it the first key of a name.
// - A value enclosed in a pair of the same quotes (' or ") is read without them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tk {

class IniFile {
public:
  IniFile();
  explicit IniFile(std::string_view bytes);
  IniFile(const IniFile& other);
  IniFile& operator=(const IniFile& other);
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;
  ~IniFile();

  // The whole file as it now stands.
  std::string Bytes() const;

  // True and the value when the section holds the key with a value.
  bool Find(std::string_view section, std::string_view key, std::string* value) const;
  // The value, empty when the section, the key or its value is missing.
  std::string Value(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  // The names of the sections in file order, as GetPrivateProfileSectionNamesA lists them
  // (sections with an empty name are left out).
  std::vector<std::string> SectionNames() const;

  // Writes the key: the value of its first occurrence in the first section of the name is
  // replaced (the rest of that line stays); a missing key is added after the section's last
  // line that is not blank; a missing section is added at the end of the file. New lines end
  // as the file's first line does (CR LF in a file without line ends).
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of the name with all its lines (header to next header). False when
  // there was none.
  bool DeleteSection(std::string_view section);

private:
  struct Part;
  void Index(size_t part);
  const Part* FirstSection(std::string_view section) const;
  Part* FirstSection(std::string_view section);
  std::string LineEnd() const;

  // The text before the first header, then one part per section (its header line and the
  // lines up to the next header). A deleted section leaves an empty part behind.
  std::vector<std::unique_ptr<Part>> parts_;
  // Folded section name -> indices of its parts, in file order.
  std::unordered_map<std::string, std::vector<size_t>> sections_;
};

// The comparison form of a section or key name: outer blanks removed, letters folded to one
// case. Two names match when their forms are equal.
std::string FoldIniName(std::string_view name);

}  // namespace tk
