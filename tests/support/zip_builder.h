#pragma once
// Writes small ZIP archives for the installation tests, including damaged ones.
#include <string>
#include <vector>

struct ZipEntry {
  enum Damage { kIntact, kWrongCrc, kBadDeflateData, kShortData };
  std::string name;  // bytes as stored; a trailing "/" makes a folder entry
  std::string data;
  bool utf8Name = false;  // sets the UTF-8 name flag (bit 11)
  Damage damage = kIntact;
};

// False when the archive could not be written.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
