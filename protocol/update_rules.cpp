#include "protocol/update_rules.h"

#include <cstdio>
#include <vector>

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "toolkit/base/version.h"

namespace tk {

std::string SignedFileLabel(const std::string& fileName) {
  std::string label = kSignatureContext;
  label += '\0';
  label += fileName;
  label += '\0';
  return label;
}

bool ParseUtcTime(const std::string& text, ULONGLONG* fileTime) {
  // Exactly "YYYY-MM-DD HH:MM".
  static const char kForm[] = "dddd-dd-dd dd:dd";
  if (text.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
  }
  auto number = [&](size_t at, size_t n) { return static_cast<WORD>(std::stoi(text.substr(at, n))); };
  SYSTEMTIME st = {};
  st.wYear = number(0, 4);
  st.wMonth = number(5, 2);
  st.wDay = number(8, 2);
  st.wHour = number(11, 2);
  st.wMinute = number(14, 2);
  if (st.wHour > 23 || st.wMinute > 59) return false;
  FILETIME ft;
  // Refuses months and days that do not exist.
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  SYSTEMTIME back;
  if (!FileTimeToSystemTime(&ft, &back) || back.wDay != st.wDay || back.wMonth != st.wMonth) return false;
  *fileTime = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}

ULONGLONG UtcNow() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

ManifestVerdict JudgeManifest(const std::string& newVersion, const std::string& expires, const std::string& ownVersion,
                              const std::string& highestSeen, ULONGLONG now) {
  std::vector<unsigned long> offered, own, seen;
  if (!ParseVersion(newVersion, &offered)) return ManifestVerdict::BadVersion;
  ULONGLONG until = 0;
  if (!ParseUtcTime(expires, &until)) return ManifestVerdict::NoExpiry;
  if (now >= until) return ManifestVerdict::Expired;
  if (ParseVersion(highestSeen, &seen) && CompareVersions(offered, seen) < 0) return ManifestVerdict::OlderThanSeen;
  // A program without a readable version of its own takes no update it cannot rank.
  if (!ParseVersion(ownVersion, &own) || CompareVersions(offered, own) <= 0) return ManifestVerdict::NotNewer;
  return ManifestVerdict::Offer;
}

bool IsRememberable(ManifestVerdict verdict) {
  return verdict == ManifestVerdict::Offer || verdict == ManifestVerdict::NotNewer ||
         verdict == ManifestVerdict::OlderThanSeen;
}

std::string HigherVersion(const std::string& a, const std::string& b) {
  std::vector<unsigned long> va, vb;
  bool okA = ParseVersion(a, &va), okB = ParseVersion(b, &vb);
  if (!okA) return okB ? b : std::string();
  if (!okB) return a;
  return CompareVersions(va, vb) >= 0 ? a : b;
}

void AppendUpdateLog(const std::wstring& folder, const std::string& text) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  std::string line = stamp + text + "\r\n";
  std::wstring path = folder + L"\\" + WideFrom936(kUpdateLogName);
  FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool IsUserFileEntry(const std::wstring& relative) {
  auto same = [](const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
  };
  if (same(relative, L"config.ini") || same(relative, L"bin\\config.ini") || same(relative, L"data")) return true;
  return relative.size() > 5 && CompareStringOrdinal(relative.c_str(), 5, L"data\\", 5, TRUE) == CSTR_EQUAL;
}

}  // namespace tk
