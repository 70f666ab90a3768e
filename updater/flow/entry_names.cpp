#include "updater/flow/entry_names.h"

#include "toolkit/base/file_names.h"

namespace updater {

std::vector<std::wstring> Components(const std::wstring& name) {
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : name) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsSafeEntryName(const std::wstring& name) {
  if (name.empty() || IsSeparator(name[0]) || name.find(L':') != std::wstring::npos) return false;
  std::vector<std::wstring> parts = Components(name);
  if (parts.empty()) return false;
  for (const std::wstring& part : parts) {
    if (part == L".." || tk::EndsInDotOrBlank(part) || tk::IsDeviceName(part)) return false;
  }
  return true;
}

}  // namespace updater
