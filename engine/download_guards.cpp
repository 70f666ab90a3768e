#include "engine/download_guards.h"

#include "engine/transfer_steps.h"
#include "toolkit/base/handle.h"
#include "protocol/update_files.h"

namespace xl {
namespace {

std::wstring ValidatorPath(const std::wstring& partPath) {
  // The partial file's name ends with ".part"; the validator's with ".part.validator".
  std::wstring suffix = tk::kPartialSuffixWide;
  std::wstring base = partPath;
  if (base.size() >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
    base.erase(base.size() - suffix.size());
  return base + tk::kValidatorSuffixWide;
}

}  // namespace

std::wstring ValidatorOf(HINTERNET request) {
  std::wstring etag = QueryHeader(request, HTTP_QUERY_ETAG);
  // A weak ETag may not stand in If-Range.
  if (!etag.empty() && etag.compare(0, 2, L"W/") != 0) return etag;
  return QueryHeader(request, HTTP_QUERY_LAST_MODIFIED);
}

std::wstring ReadValidator(const std::wstring& partPath) {
  tk::FileHandle file(CreateFileW(ValidatorPath(partPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::wstring();
  wchar_t text[512];
  DWORD read = 0;
  if (!ReadFile(file.get(), text, sizeof text - sizeof(wchar_t), &read, nullptr)) return std::wstring();
  std::wstring validator(text, read / sizeof(wchar_t));
  // Only what a header can hold: no line breaks that would forge another header.
  for (wchar_t c : validator)
    if (c < 0x20 || c > 0x7E) return std::wstring();
  return validator;
}

bool WriteValidator(const std::wstring& partPath, const std::wstring& validator) {
  std::wstring path = ValidatorPath(partPath);
  if (validator.empty()) {
    DeleteFileW(path.c_str());
    return true;
  }
  tk::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  if (!file) return false;
  DWORD bytes = static_cast<DWORD>(validator.size() * sizeof(wchar_t)), written = 0;
  return WriteFile(file.get(), validator.data(), bytes, &written, nullptr) && written == bytes;
}

void RemovePartial(const std::wstring& partPath) {
  DeleteFileW(partPath.c_str());
  DeleteFileW(ValidatorPath(partPath).c_str());
}

int64_t FreeBytesAt(const std::wstring& folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return -1;
  return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(available.QuadPart);
}

}  // namespace xl
