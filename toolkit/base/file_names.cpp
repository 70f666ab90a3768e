#include "toolkit/base/file_names.h"

#include <cwchar>

namespace tk {

bool IsReservedNameChar(wchar_t c) { return c < 32 || c == 127 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr; }

bool IsDeviceName(const std::wstring& component) {
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  static const wchar_t* const kNamedDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kNamedDevices)
    if (base == device) return true;
  if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
  const wchar_t digit = base[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\x00B9' || digit == L'\x00B2' || digit == L'\x00B3';
}

bool EndsInDotOrBlank(const std::wstring& component) {
  return !component.empty() && (component.back() == L'.' || component.back() == L' ');
}

bool IsPlainFileName(const std::wstring& name) {
  if (name.empty() || EndsInDotOrBlank(name) || IsDeviceName(name)) return false;
  for (wchar_t c : name)
    if (IsReservedNameChar(c)) return false;
  return true;
}

}  // namespace tk
