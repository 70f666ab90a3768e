// The write step of a test build of the program (linked in place of toolkit/base's): the
// process ends at the write that REPLIQO_END_AT_WRITE counts (1 for the first write of a
// thesaurus file, backups and working copies included; the settings files, whose names begin
// "config.ini", do not count), after half of its bytes ("half") or after all of them
// ("whole") as REPLIQO_END_HOW says.
// Nothing is flushed, renamed or cleaned up after it: the process is gone, as when killed.
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "toolkit/base/write_step.h"

namespace tk {

bool WriteStep(HANDLE file, const std::wstring& path, const char* data, DWORD size, DWORD* done) {
  static int written = 0;
  static const int endAt = std::atoi(getenv("REPLIQO_END_AT_WRITE") ? getenv("REPLIQO_END_AT_WRITE") : "0");
  static const bool half = getenv("REPLIQO_END_HOW") && std::strcmp(getenv("REPLIQO_END_HOW"), "half") == 0;
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = towlower(c);
  const bool settings = name.rfind(L"config.ini", 0) == 0;  // config.ini and its temporary file
  if (!settings && ++written == endAt) {
    DWORD partial = 0;
    WriteFile(file, data, half ? size / 2 : size, &partial, nullptr);
    TerminateProcess(GetCurrentProcess(), 99);
  }
  return WriteFile(file, data, size, done, nullptr) != 0;
}

}  // namespace tk
