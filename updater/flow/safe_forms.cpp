#include "updater/flow/safe_forms.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "toolkit/net/crypto.h"
#include "toolkit/base/file_names.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "protocol/update_files.h"

namespace updater {
namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsHostChar(unsigned char c) { return IsAsciiAlnum(c) || std::strchr("-._~", c) != nullptr; }

bool IsQueryChar(unsigned char c) { return IsAsciiAlnum(c) || std::strchr("-._~:?=&%#", c) != nullptr; }

// Doubles every quote so that the text stays inside a script string literal.
std::wstring QuotedForScript(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    out += c;
    if (c == L'"') out += L'"';
  }
  return out;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
  std::wstring wide;
  return tk::ToWide(name.data(), name.size(), tk::kCodePage936, true, &wide) && tk::IsPlainFileName(wide);
}

std::string WebAddressToOpen(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && IsHostChar(static_cast<unsigned char>(value[i]))) ++i;
  if (i == 0) return {};
  if (i < value.size() && value[i] == ':') {
    size_t digits = ++i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
    if (i == digits || i - digits > 5) return {};
  }
  if (i < value.size()) {
    if (value[i] != '?' && value[i] != '#') return {};
    for (; i < value.size(); ++i)
      if (!IsQueryChar(static_cast<unsigned char>(value[i]))) return {};
  }
  return "http://" + value;
}

std::wstring CleanupScriptText(const std::wstring& directory, const std::wstring& packageName) {
  return L"  Dim fso\r\n"
         L"  Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
         L"  Wscript.Sleep(1000)\r\n"
         L"  fso.DeleteFile(\"" + QuotedForScript(directory + packageName) + L"\")\r\n"
         L"  fso.DeleteFile(\"" + QuotedForScript(directory + tk::kCleanupScriptNameWide) + L"\")";
}

std::wstring WriteCleanupScript(const std::wstring& directory, const std::wstring& packageName) {
  std::wstring path = directory + tk::kCleanupScriptNameWide;
  // A hidden file cannot be replaced by a plain create: clear what an earlier run left.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!tk::WriteWholeFile(path, tk::CleanupScriptBytes(CleanupScriptText(directory, packageName)))) return {};
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return path;
}

bool IsSha256Text(const std::string& text) { return tk::IsHexDigits(text, 64); }

std::string FileSha256(const std::wstring& path) {
  tk::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return {};
  tk::Sha256 hash;
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return {};
    if (got == 0) break;
    hash.Add(buffer.data(), got);
  }
  return hash.FinishHex();
}

bool FileMatchesSha256(const std::wstring& path, const std::string& expectedHex) {
  if (!IsSha256Text(expectedHex)) return false;
  std::string actual = FileSha256(path);
  if (actual.empty()) return false;
  for (size_t i = 0; i < 64; ++i)
    if (actual[i] != (expectedHex[i] | 0x20)) return false;
  return true;
}

}  // namespace updater
