#include "toolkit/base/text.h"

namespace tk {

size_t FindCharacterwise(const std::string& text, const std::string& pattern, size_t from, Stepping stepping) {
  if (pattern.empty()) return from <= text.size() ? from : std::string::npos;
  for (size_t i = from; i < text.size(); i += CharLength936(text.data(), text.size(), i, stepping))
    if (text.compare(i, pattern.size(), pattern) == 0) return i;
  return std::string::npos;
}

bool ToWide(const char* data, size_t size, UINT codePage, bool strict, std::wstring* out) {
  out->clear();
  if (size == 0) return true;
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  return MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), &(*out)[0], n) == n;
}

std::wstring WideFrom936(std::string_view text) {
  std::wstring wide;
  ToWide(text.data(), text.size(), kCodePage936, false, &wide);
  return wide;
}

namespace {

std::string FromWide(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string To936(const std::wstring& text) { return FromWide(text, kCodePage936); }
std::string ToUtf8(const std::wstring& text) { return FromWide(text, CP_UTF8); }

}  // namespace tk
