#pragma once
// A download's setup, taken from the caller's parameter record.
#include <windows.h>

#include <cstdint>
#include <string>

#include "protocol/task_states.h"

namespace xl {

struct TaskSetup {
  std::wstring url;  // http:// or https://, non-ASCII characters already escaped
  std::wstring referrer;
  std::wstring cookies;
  std::wstring fileName;  // a plain name, no folder part
  std::wstring saveDirectory;
  bool onlyOriginal = false;
  bool disableAutoRename = false;
  bool resume = false;
  int64_t expectedSize = 0;  // > 0: the file's exact size
  DWORD deadlineMs = 0;      // > 0: the whole download's bound
};

// The usable setup of the record, or false (no HTTP(S) URL, no safe file name).
bool ReadTaskSetup(const TaskParam& param, TaskSetup* setup);
// A name of one file inside the save folder (tk::IsPlainFileName) shorter than MAX_PATH.
bool IsSafeFileName(const std::wstring& name);
// Escapes characters that may not stand in a URL as UTF-8 percent sequences (after the host).
std::wstring EscapeUrl(const std::wstring& url);

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix);

}  // namespace xl
