#include "updater/download/task_records.h"

#include <cstring>
#include <vector>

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
  int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::string();
  std::vector<wchar_t> wide(units, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), units);
  return std::string(reinterpret_cast<const char*>(wide.data()), units * sizeof(wchar_t));
}

std::string Utf16BytesToAnsi(const std::string& bytes) {
  size_t units = bytes.size() / sizeof(wchar_t);
  std::vector<wchar_t> wide(units);
  std::memcpy(wide.data(), bytes.data(), units * sizeof(wchar_t));
  size_t length = 0;
  while (length < units && wide[length] != L'\0') ++length;
  if (length == 0) return std::string();  // without a terminator the whole field is the text
  int n = static_cast<int>(length);
  int count = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return std::string();
  std::string text(count, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), n, &text[0], count, nullptr, nullptr);
  return text;
}

// ---- Task information record: 28 fields, 1429 bytes in a block of 1500.

DWORD TaskInfoRecord::Define() {
  if (buffer_.Create(1, 0xCC, 1500) == 0) return 0;
  struct FieldDef {
    const char* name;
    DWORD size;
  };
  static const FieldDef kFields[] = {
      {"stat", 4},           {"fail_code", 4},       {"szFilename", 520},    {"szReserved0", 520},
      {"nTotalSize", 8},     {"nTotalDownload", 8},  {"fPercent", 4},        {"nReserved0", 4},
      {"nSrcTotal", 4},      {"nSrcUsing", 4},       {"nReserved1", 4},      {"nReserved2", 4},
      {"nReserved3", 4},     {"nReserved4", 4},      {"nReserved5", 8},      {"nDonationP2P", 8},
      {"nReserved6", 8},     {"nDonationOrgin", 8},  {"nDonationP2S", 8},    {"nReserved7", 8},
      {"nReserved8", 8},     {"nSpeed", 4},          {"nSpeedP2S", 4},       {"nSpeedP2P", 4},
      {"bIsOriginUsable", 1}, {"fHashPercent", 4},   {"IsCreatingFile", 4},  {"reserved", 256},
  };
  for (const FieldDef& f : kFields) {
    std::string initial;
    if (std::strcmp(f.name, "stat") == 0) initial = Int32Bytes(2);
    if (std::strcmp(f.name, "fail_code") == 0) initial = Int32Bytes(0);
    buffer_.AddField(f.name, f.size, initial);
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

// ---- Task parameter record: 16 fields, 26564 bytes in a block of 27000.

DWORD TaskParamRecord::Define(const std::string& taskUrl, const std::string& refUrl, const std::string& cookies,
                              const std::string& fileName, const std::string& savePath, bool isOnlyOriginal,
                              bool disableAutoRename, bool isResume) {
  if (buffer_.Create(1, 0xCC, 27000) == 0) return 0;
  auto flag = [](bool b) { return std::string(1, b ? '\1' : '\0'); };
  buffer_.AddField("nReserved", 4, std::string());
  buffer_.AddField("szTaskUrl", 4168, AnsiToUtf16Bytes(taskUrl));
  buffer_.AddField("szRefUrl", 4168, AnsiToUtf16Bytes(refUrl));
  buffer_.AddField("szCookies", 8192, AnsiToUtf16Bytes(cookies));
  buffer_.AddField("szFilename", 520, AnsiToUtf16Bytes(fileName));
  buffer_.AddField("szReserved0", 520, std::string());
  buffer_.AddField("szSavePath", 520, AnsiToUtf16Bytes(savePath));
  buffer_.AddField("hReserved", 4, std::string());
  buffer_.AddField("bReserved", 4, std::string(1, '\0'));
  buffer_.AddField("szReserved1", 128, std::string());
  buffer_.AddField("szReserved2", 128, std::string());
  buffer_.AddField("IsOnlyOriginal", 4, flag(isOnlyOriginal));
  buffer_.AddField("nReserved1", 4, std::string(1, '\5'));
  buffer_.AddField("DisableAutoRename", 4, flag(disableAutoRename));
  buffer_.AddField("IsResume", 4, flag(isResume));
  buffer_.AddField("reserved", 8192, std::string());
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
std::string TaskParamRecord::szSavePath() const { return ReadText(buffer_, "szSavePath"); }
std::string TaskParamRecord::szSavePath(const std::string& value) { return WriteText(buffer_, "szSavePath", value); }
bool TaskParamRecord::IsOnlyOriginal() const { return ReadBool(buffer_, "IsOnlyOriginal"); }
bool TaskParamRecord::IsOnlyOriginal(bool value) { return WriteBool(buffer_, "IsOnlyOriginal", value); }
bool TaskParamRecord::DisableAutoRename() const { return ReadBool(buffer_, "DisableAutoRename"); }
bool TaskParamRecord::DisableAutoRename(bool value) { return WriteBool(buffer_, "DisableAutoRename", value); }
bool TaskParamRecord::IsResume() const { return ReadBool(buffer_, "IsResume"); }
bool TaskParamRecord::IsResume(bool value) { return WriteBool(buffer_, "IsResume", value); }

}  // namespace upd
