#include "protocol/update_files.h"

#include <windows.h>

#include "protocol/install_journal.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"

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

std::string CleanupScriptBytes(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

std::wstring CleanupScriptTextOf(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") != 0) return WideFrom936(bytes);
  std::wstring text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

bool StartedByUpdater(const wchar_t* commandLine) {
  if (!commandLine) return false;
  const wchar_t* at = commandLine;
  // The program's name, quoted or up to the first blank, as the system splits it.
  if (*at == L'"') {
    for (++at; *at && *at != L'"'; ++at) {
    }
    if (*at) ++at;
  } else {
    while (*at && *at != L' ' && *at != L'\t') ++at;
  }
  for (;;) {
    while (*at == L' ' || *at == L'\t') ++at;
    if (!*at) return false;
    const wchar_t* end = at;
    while (*end && *end != L' ' && *end != L'\t') ++end;
    const int length = static_cast<int>(end - at);
    if (CompareStringOrdinal(at, length, kStartedByUpdaterArgument, -1, TRUE) == CSTR_EQUAL) return true;
    at = end;
  }
}

bool RemoveStagingFolders(const std::wstring& folder) {
  const std::wstring pattern = folder + kStagingPrefixWide + L"*";
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW(pattern.c_str(), &found));
  if (!find) return false;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) SettleStagingFolder(folder + found.cFileName);
  } while (FindNextFileW(find.get(), &found));
  find.reset();
  FindHandle left(FindFirstFileW(pattern.c_str(), &found));
  return static_cast<bool>(left);
}

}  // namespace tk
