#include "protocol/update_files.h"

#include <windows.h>

#include "protocol/install_journal.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"

namespace tk {

std::string DownloadNameOf(const std::string& packageUrl) {
  // FNV-1a: a name, not a check; the package's digest is checked before it is unpacked.
  unsigned long long hash = 14695981039346656037ull;
  for (unsigned char c : packageUrl) hash = (hash ^ c) * 1099511628211ull;
  static const char kHex[] = "0123456789abcdef";
  std::string name = "package-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 15];
  return name + ".zip";
}

void RemoveStagingFolders(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW((folder + kStagingPrefixWide + L"*").c_str(), &found));
  if (!find) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) SettleStagingFolder(folder + found.cFileName);
  } while (FindNextFileW(find.get(), &found));
}

}  // namespace tk
