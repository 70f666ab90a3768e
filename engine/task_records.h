#pragma once
// The engine's task records, packed little-endian as the caller lays them out: the parameter
// record it receives at task creation and the information record it fills on each query.
#include <cstddef>
#include <cstdint>

namespace xl {

#pragma pack(push, 1)

struct TaskParam {
  int32_t nReserved;
  wchar_t szTaskUrl[2084];
  wchar_t szRefUrl[2084];
  wchar_t szCookies[4096];
  wchar_t szFilename[260];
  wchar_t szReserved0[260];
  wchar_t szSavePath[260];
  int32_t hReserved;
  int32_t bReserved;
  wchar_t szReserved1[64];
  wchar_t szReserved2[64];
  int32_t IsOnlyOriginal;     // boolean in the first byte
  int32_t nReserved1;         // 5
  int32_t DisableAutoRename;  // boolean: replace an existing file instead of picking a new name
  int32_t IsResume;           // boolean: continue a partial download
  uint8_t reserved[8192];
};

struct TaskInfo {
  int32_t stat;  // TaskState
  int32_t fail_code;
  wchar_t szFilename[260];
  wchar_t szReserved0[260];
  int64_t nTotalSize;
  int64_t nTotalDownload;
  float fPercent;  // 0..1
  int32_t nReserved0;
  int32_t nSrcTotal;
  int32_t nSrcUsing;
  int32_t nReserved1;
  int32_t nReserved2;
  int32_t nReserved3;
  int32_t nReserved4;
  int64_t nReserved5;
  int64_t nDonationP2P;
  int64_t nReserved6;
  int64_t nDonationOrgin;
  int64_t nDonationP2S;
  int64_t nReserved7;
  int64_t nReserved8;
  int32_t nSpeed;  // bytes per second
  int32_t nSpeedP2S;
  int32_t nSpeedP2P;
  uint8_t bIsOriginUsable;
  float fHashPercent;
  int32_t IsCreatingFile;
  uint8_t reserved[256];
};

#pragma pack(pop)

static_assert(sizeof(wchar_t) == 2, "text fields are UTF-16 units");

// Offsets of the parameter record.
constexpr size_t kParamUrl = 4, kParamRefUrl = 4172, kParamCookies = 8340, kParamFilename = 16532,
                 kParamReserved0 = 17052, kParamSavePath = 17572, kParamHReserved = 18092,
                 kParamBReserved = 18096, kParamReserved1 = 18100, kParamReserved2 = 18228,
                 kParamIsOnlyOriginal = 18356, kParamNReserved1 = 18360, kParamDisableAutoRename = 18364,
                 kParamIsResume = 18368, kParamReserved = 18372, kParamSize = 26564, kParamBlock = 27000;
static_assert(offsetof(TaskParam, szTaskUrl) == kParamUrl, "");
static_assert(offsetof(TaskParam, szRefUrl) == kParamRefUrl, "");
static_assert(offsetof(TaskParam, szCookies) == kParamCookies, "");
static_assert(offsetof(TaskParam, szFilename) == kParamFilename, "");
static_assert(offsetof(TaskParam, szReserved0) == kParamReserved0, "");
static_assert(offsetof(TaskParam, szSavePath) == kParamSavePath, "");
static_assert(offsetof(TaskParam, hReserved) == kParamHReserved, "");
static_assert(offsetof(TaskParam, bReserved) == kParamBReserved, "");
static_assert(offsetof(TaskParam, szReserved1) == kParamReserved1, "");
static_assert(offsetof(TaskParam, szReserved2) == kParamReserved2, "");
static_assert(offsetof(TaskParam, IsOnlyOriginal) == kParamIsOnlyOriginal, "");
static_assert(offsetof(TaskParam, nReserved1) == kParamNReserved1, "");
static_assert(offsetof(TaskParam, DisableAutoRename) == kParamDisableAutoRename, "");
static_assert(offsetof(TaskParam, IsResume) == kParamIsResume, "");
static_assert(offsetof(TaskParam, reserved) == kParamReserved, "");
static_assert(sizeof(TaskParam) == kParamSize, "");

// Offsets of the information record.
constexpr size_t kInfoFailCode = 4, kInfoFilename = 8, kInfoReserved0 = 528, kInfoTotalSize = 1048,
                 kInfoTotalDownload = 1056, kInfoPercent = 1064, kInfoNReserved0 = 1068, kInfoSrcTotal = 1072,
                 kInfoSrcUsing = 1076, kInfoNReserved1 = 1080, kInfoNReserved5 = 1096, kInfoDonationP2P = 1104,
                 kInfoNReserved6 = 1112, kInfoDonationOrgin = 1120, kInfoDonationP2S = 1128,
                 kInfoNReserved7 = 1136, kInfoNReserved8 = 1144, kInfoSpeed = 1152, kInfoSpeedP2S = 1156,
                 kInfoSpeedP2P = 1160, kInfoOriginUsable = 1164, kInfoHashPercent = 1165,
                 kInfoCreatingFile = 1169, kInfoReserved = 1173, kInfoSize = 1429, kInfoBlock = 1500;
static_assert(offsetof(TaskInfo, fail_code) == kInfoFailCode, "");
static_assert(offsetof(TaskInfo, szFilename) == kInfoFilename, "");
static_assert(offsetof(TaskInfo, szReserved0) == kInfoReserved0, "");
static_assert(offsetof(TaskInfo, nTotalSize) == kInfoTotalSize, "");
static_assert(offsetof(TaskInfo, nTotalDownload) == kInfoTotalDownload, "");
static_assert(offsetof(TaskInfo, fPercent) == kInfoPercent, "");
static_assert(offsetof(TaskInfo, nReserved0) == kInfoNReserved0, "");
static_assert(offsetof(TaskInfo, nSrcTotal) == kInfoSrcTotal, "");
static_assert(offsetof(TaskInfo, nSrcUsing) == kInfoSrcUsing, "");
static_assert(offsetof(TaskInfo, nReserved1) == kInfoNReserved1, "");
static_assert(offsetof(TaskInfo, nReserved5) == kInfoNReserved5, "");
static_assert(offsetof(TaskInfo, nDonationP2P) == kInfoDonationP2P, "");
static_assert(offsetof(TaskInfo, nReserved6) == kInfoNReserved6, "");
static_assert(offsetof(TaskInfo, nDonationOrgin) == kInfoDonationOrgin, "");
static_assert(offsetof(TaskInfo, nDonationP2S) == kInfoDonationP2S, "");
static_assert(offsetof(TaskInfo, nReserved7) == kInfoNReserved7, "");
static_assert(offsetof(TaskInfo, nReserved8) == kInfoNReserved8, "");
static_assert(offsetof(TaskInfo, nSpeed) == kInfoSpeed, "");
static_assert(offsetof(TaskInfo, nSpeedP2S) == kInfoSpeedP2S, "");
static_assert(offsetof(TaskInfo, nSpeedP2P) == kInfoSpeedP2P, "");
static_assert(offsetof(TaskInfo, bIsOriginUsable) == kInfoOriginUsable, "");
static_assert(offsetof(TaskInfo, fHashPercent) == kInfoHashPercent, "");
static_assert(offsetof(TaskInfo, IsCreatingFile) == kInfoCreatingFile, "");
static_assert(offsetof(TaskInfo, reserved) == kInfoReserved, "");
static_assert(sizeof(TaskInfo) == kInfoSize, "");

// Values of TaskInfo::stat.
enum TaskState : int32_t {
  kStateFailed = 1,       // ended without the file; fail_code says why
  kStatePaused = 2,       // created, not started
  kStateDownloading = 3,
  kStateComplete = 4,
  kStateRequesting = 5,   // connecting and sending the request
  kStateEnding = 6,
};

// Values of TaskInfo::fail_code besides HTTP status codes (400..599) and Win32 or WinINet error
// codes (a refused connection, a time-out, a full disk...).
constexpr int32_t kFailShortBody = 12030;      // the connection ended before Content-Length bytes
constexpr int32_t kFailBadResponse = 12152;    // a status or range the engine cannot use

}  // namespace xl
