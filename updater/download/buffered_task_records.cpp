#include "updater/download/buffered_task_records.h"

#include <cstring>
#include <map>
#include <vector>

#include "protocol/task_record_fields.h"
#include "toolkit/base/text.h"

namespace upd {
namespace {

template <typename T>
T ReadValue(const RecordBuffer& buffer, const char* name) {
  std::string bytes = buffer.GetField(name);
  bytes.resize(sizeof(T), '\0');  // a short or missing field reads as zero
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

template <typename T>
bool WriteValue(RecordBuffer& buffer, const char* name, T value) {
  return buffer.SetField(name, std::string(reinterpret_cast<const char*>(&value), sizeof(T)));
}

bool ReadBool(const RecordBuffer& buffer, const char* name) {
  return ReadValue<DWORD>(buffer, name) != 0;
}

bool WriteBool(RecordBuffer& buffer, const char* name, bool value) {
  return buffer.SetField(name, std::string(1, value ? '\1' : '\0'));
}

std::string ReadText(const RecordBuffer& buffer, const char* name) {
  return Utf16BytesToAnsi(buffer.GetField(name));
}

std::string WriteText(RecordBuffer& buffer, const char* name, const std::string& value) {
  return buffer.SetField(name, AnsiToUtf16Bytes(value)) ? "1" : "0";
}

std::string Int32Bytes(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

}  // namespace

std::string AnsiToUtf16Bytes(const std::string& text) {
  return WideToUtf16Bytes(tk::WideFrom936(text.substr(0, text.find('\0'))));
}

std::string Utf16BytesToAnsi(const std::string& bytes) { return tk::To936(Utf16BytesToWide(bytes)); }

std::string WideToUtf16Bytes(const std::wstring& text) {
  std::wstring wide = text.substr(0, text.find(L'\0'));
  wide.push_back(L'\0');
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

std::wstring Utf16BytesToWide(const std::string& bytes) {
  size_t units = bytes.size() / sizeof(wchar_t);
  std::wstring wide(units, L'\0');
  if (units) std::memcpy(&wide[0], bytes.data(), units * sizeof(wchar_t));
  return wide.substr(0, wide.find(L'\0'));
}

// ---- Task information record: the fields of protocol/task_records.h in a block of 1500 bytes.

DWORD TaskInfoRecord::Define() {
  if (buffer_.Create(1, 0xCC, taskrec::kInfoBlock) == 0) return 0;
  for (const taskrec::FieldSpec& f : taskrec::kInfoFields) {
    std::string initial;
    if (std::strcmp(f.name, "stat") == 0) initial = Int32Bytes(2);
    if (std::strcmp(f.name, "fail_code") == 0) initial = Int32Bytes(0);
    buffer_.AddField(f.name, static_cast<DWORD>(f.size), initial);
  }
  return buffer_.Address();
}

int TaskInfoRecord::stat() const { return ReadValue<int>(buffer_, "stat"); }
int TaskInfoRecord::stat(int value) { return WriteValue(buffer_, "stat", value) ? 1 : 0; }
int TaskInfoRecord::fail_code() const { return ReadValue<int>(buffer_, "fail_code"); }
int TaskInfoRecord::fail_code(int value) { return WriteValue(buffer_, "fail_code", value) ? 1 : 0; }
std::string TaskInfoRecord::szFilename() const { return ReadText(buffer_, "szFilename"); }
std::string TaskInfoRecord::szFilename(const std::string& value) { return WriteText(buffer_, "szFilename", value); }
long long TaskInfoRecord::nTotalSize() const { return ReadValue<long long>(buffer_, "nTotalSize"); }
long long TaskInfoRecord::nTotalSize(long long value) { return WriteValue(buffer_, "nTotalSize", value) ? 1 : 0; }
long long TaskInfoRecord::nTotalDownload() const { return ReadValue<long long>(buffer_, "nTotalDownload"); }
long long TaskInfoRecord::nTotalDownload(long long value) {
  return WriteValue(buffer_, "nTotalDownload", value) ? 1 : 0;
}
float TaskInfoRecord::fPercent() const { return ReadValue<float>(buffer_, "fPercent"); }
float TaskInfoRecord::fPercent(float value) { return WriteValue(buffer_, "fPercent", value) ? 1.0f : 0.0f; }
int TaskInfoRecord::nSrcTotal() const { return ReadValue<int>(buffer_, "nSrcTotal"); }
int TaskInfoRecord::nSrcTotal(int value) { return WriteValue(buffer_, "nSrcTotal", value) ? 1 : 0; }
int TaskInfoRecord::nSrcUsing() const { return ReadValue<int>(buffer_, "nSrcUsing"); }
int TaskInfoRecord::nSrcUsing(int value) { return WriteValue(buffer_, "nSrcUsing", value) ? 1 : 0; }
long long TaskInfoRecord::nDonationP2P() const { return ReadValue<long long>(buffer_, "nDonationP2P"); }
long long TaskInfoRecord::nDonationP2P(long long value) { return WriteValue(buffer_, "nDonationP2P", value) ? 1 : 0; }
long long TaskInfoRecord::nDonationOrgin() const { return ReadValue<long long>(buffer_, "nDonationOrgin"); }
long long TaskInfoRecord::nDonationOrgin(long long value) {
  return WriteValue(buffer_, "nDonationOrgin", value) ? 1 : 0;
}
long long TaskInfoRecord::nDonationP2S() const { return ReadValue<long long>(buffer_, "nDonationP2S"); }
long long TaskInfoRecord::nDonationP2S(long long value) { return WriteValue(buffer_, "nDonationP2S", value) ? 1 : 0; }
int TaskInfoRecord::nSpeed() const { return ReadValue<int>(buffer_, "nSpeed"); }
int TaskInfoRecord::nSpeed(int value) { return WriteValue(buffer_, "nSpeed", value) ? 1 : 0; }
int TaskInfoRecord::nSpeedP2S() const { return ReadValue<int>(buffer_, "nSpeedP2S"); }
int TaskInfoRecord::nSpeedP2S(int value) { return WriteValue(buffer_, "nSpeedP2S", value) ? 1 : 0; }
int TaskInfoRecord::nSpeedP2P() const { return ReadValue<int>(buffer_, "nSpeedP2P"); }
int TaskInfoRecord::nSpeedP2P(int value) { return WriteValue(buffer_, "nSpeedP2P", value) ? 1 : 0; }
bool TaskInfoRecord::bIsOriginUsable() const { return ReadBool(buffer_, "bIsOriginUsable"); }
bool TaskInfoRecord::bIsOriginUsable(bool value) { return WriteBool(buffer_, "bIsOriginUsable", value); }
int TaskInfoRecord::IsCreatingFile() const { return ReadValue<int>(buffer_, "IsCreatingFile"); }
int TaskInfoRecord::IsCreatingFile(int value) { return WriteValue(buffer_, "IsCreatingFile", value) ? 1 : 0; }

// ---- Task parameter record: the fields of protocol/task_records.h in a block of 27000 bytes.

DWORD TaskParamRecord::Define(const std::string& taskUrl, const std::string& refUrl, const std::string& cookies,
                              const std::string& fileName, const std::wstring& savePath, bool isOnlyOriginal,
                              bool disableAutoRename, bool isResume) {
  if (buffer_.Create(1, 0xCC, taskrec::kParamBlock) == 0) return 0;
  auto flag = [](bool b) { return std::string(1, b ? '\1' : '\0'); };
  // The first bytes of each field; the rest of the field is zero.
  const std::map<std::string, std::string> initial = {
      {"szTaskUrl", AnsiToUtf16Bytes(taskUrl)},   {"szRefUrl", AnsiToUtf16Bytes(refUrl)},
      {"szCookies", AnsiToUtf16Bytes(cookies)},   {"szFilename", AnsiToUtf16Bytes(fileName)},
      {"szSavePath", WideToUtf16Bytes(savePath)}, {"bReserved", std::string(1, '\0')},
      {"IsOnlyOriginal", flag(isOnlyOriginal)},   {"nReserved1", std::string(1, '\5')},
      {"DisableAutoRename", flag(disableAutoRename)}, {"IsResume", flag(isResume)},
  };
  for (const taskrec::FieldSpec& f : taskrec::kParamFields) {
    auto value = initial.find(f.name);
    buffer_.AddField(f.name, static_cast<DWORD>(f.size), value == initial.end() ? std::string() : value->second);
  }
  return buffer_.Address();
}

std::string TaskParamRecord::szTaskUrl() const { return ReadText(buffer_, "szTaskUrl"); }
std::string TaskParamRecord::szTaskUrl(const std::string& value) { return WriteText(buffer_, "szTaskUrl", value); }
std::string TaskParamRecord::szRefUrl() const { return ReadText(buffer_, "szRefUrl"); }
std::string TaskParamRecord::szRefUrl(const std::string& value) { return WriteText(buffer_, "szRefUrl", value); }
std::string TaskParamRecord::szCookies() const { return ReadText(buffer_, "szCookies"); }
std::string TaskParamRecord::szCookies(const std::string& value) { return WriteText(buffer_, "szCookies", value); }
std::string TaskParamRecord::szFilename() const { return ReadText(buffer_, "szFilename"); }
std::string TaskParamRecord::szFilename(const std::string& value) { return WriteText(buffer_, "szFilename", value); }
std::wstring TaskParamRecord::szSavePath() const { return Utf16BytesToWide(buffer_.GetField("szSavePath")); }
std::string TaskParamRecord::szSavePath(const std::wstring& value) {
  return buffer_.SetField("szSavePath", WideToUtf16Bytes(value)) ? "1" : "0";
}
bool TaskParamRecord::IsOnlyOriginal() const { return ReadBool(buffer_, "IsOnlyOriginal"); }
bool TaskParamRecord::IsOnlyOriginal(bool value) { return WriteBool(buffer_, "IsOnlyOriginal", value); }
bool TaskParamRecord::DisableAutoRename() const { return ReadBool(buffer_, "DisableAutoRename"); }
bool TaskParamRecord::DisableAutoRename(bool value) { return WriteBool(buffer_, "DisableAutoRename", value); }
bool TaskParamRecord::IsResume() const { return ReadBool(buffer_, "IsResume"); }
bool TaskParamRecord::IsResume(bool value) { return WriteBool(buffer_, "IsResume", value); }
long long TaskParamRecord::nExpectedSize() const { return ReadValue<long long>(buffer_, "nExpectedSize"); }
long long TaskParamRecord::nExpectedSize(long long value) { return WriteValue(buffer_, "nExpectedSize", value) ? 1 : 0; }
int TaskParamRecord::nDeadlineMs() const { return ReadValue<int>(buffer_, "nDeadlineMs"); }
int TaskParamRecord::nDeadlineMs(int value) { return WriteValue(buffer_, "nDeadlineMs", value) ? 1 : 0; }

}  // namespace upd
