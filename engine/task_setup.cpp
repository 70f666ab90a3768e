#include "engine/task_setup.h"

#include <wininet.h>

#include <algorithm>
#include <cwctype>

#include "toolkit/base/file_names.h"
#include "toolkit/base/text.h"

namespace xl {
namespace {

std::wstring BoundedText(const wchar_t* field, size_t units) {
  return std::wstring(field, std::find(field, field + units, L'\0'));
}

}  // namespace

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = std::wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

bool IsSafeFileName(const std::wstring& name) { return name.size() < MAX_PATH && tk::IsPlainFileName(name); }

std::wstring EscapeUrl(const std::wstring& url) {
  size_t scheme = url.find(L"://");
  size_t pathStart = scheme == std::wstring::npos ? 0 : url.find_first_of(L"/?#", scheme + 3);
  if (pathStart == std::wstring::npos) return url;
  std::wstring tail = url.substr(pathStart);
  std::string utf8 = tk::ToUtf8(tail);
  std::wstring escaped = url.substr(0, pathStart);
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  for (unsigned char c : utf8) {
    if (c <= 0x20 || c >= 0x7F) {
      escaped += L'%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    } else {
      escaped += static_cast<wchar_t>(c);
    }
  }
  return escaped;
}

bool ReadTaskSetup(const TaskParam& param, TaskSetup* setup) {
  TaskSetup s;
  s.url = BoundedText(param.szTaskUrl, 2084);
  s.referrer = BoundedText(param.szRefUrl, 2084);
  s.cookies = BoundedText(param.szCookies, 4096);
  s.fileName = BoundedText(param.szFilename, 260);
  s.saveDirectory = BoundedText(param.szSavePath, 260);
  auto flag = [](int32_t value) { return (value & 0xFF) != 0; };
  s.onlyOriginal = flag(param.IsOnlyOriginal);
  s.disableAutoRename = flag(param.DisableAutoRename);
  s.resume = flag(param.IsResume);
  s.expectedSize = param.nExpectedSize > 0 ? param.nExpectedSize : 0;
  s.deadlineMs = param.nDeadlineMs > 0 ? static_cast<DWORD>(param.nDeadlineMs) : 0;

  while (!s.url.empty() && std::iswspace(s.url.back())) s.url.pop_back();
  if (!StartsWithNoCase(s.url, L"http://") && !StartsWithNoCase(s.url, L"https://")) return false;
  s.url = EscapeUrl(s.url);
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;
  if (!InternetCrackUrlW(s.url.c_str(), 0, 0, &parts) || parts.dwHostNameLength == 0) return false;
  if (!IsSafeFileName(s.fileName)) return false;
  if (s.saveDirectory.empty()) {
    wchar_t current[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    s.saveDirectory.assign(current, n < MAX_PATH ? n : 0);
  }
  *setup = std::move(s);
  return true;
}

}  // namespace xl
