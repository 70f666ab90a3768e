#pragma once
// The download engine's task records, built field by field in a RecordBuffer. Each accessor
// reads its field without a value; with a value it writes the field and returns whether the
// write succeeded in its own type (1/0, 1.0/0.0, true/false, "1"/"0").
#include <windows.h>

#include <string>

#include "updater/download/record_buffer.h"

namespace upd {

// Code page 936 text <-> UTF-16LE bytes with the terminator.
std::string AnsiToUtf16Bytes(const std::string& text);
// Reads up to the first zero unit, or all the bytes when they hold none.
std::string Utf16BytesToAnsi(const std::string& bytes);
// The same for text that stays UTF-16 (paths).
std::string WideToUtf16Bytes(const std::wstring& text);
std::wstring Utf16BytesToWide(const std::string& bytes);

class TaskInfoRecord {
public:
  DWORD Define();
  void Release() { buffer_.Release(); }
  DWORD Address() const { return buffer_.Address(); }
  DWORD Size() const { return buffer_.Size(); }  // bytes laid out

  int stat() const;
  int stat(int value);
  int fail_code() const;
  int fail_code(int value);
  std::string szFilename() const;
  std::string szFilename(const std::string& value);
  long long nTotalSize() const;
  long long nTotalSize(long long value);
  long long nTotalDownload() const;
  long long nTotalDownload(long long value);
  float fPercent() const;
  float fPercent(float value);
  int nSrcTotal() const;
  int nSrcTotal(int value);
  int nSrcUsing() const;
  int nSrcUsing(int value);
  long long nDonationP2P() const;
  long long nDonationP2P(long long value);
  long long nDonationOrgin() const;
  long long nDonationOrgin(long long value);
  long long nDonationP2S() const;
  long long nDonationP2S(long long value);
  int nSpeed() const;
  int nSpeed(int value);
  int nSpeedP2S() const;
  int nSpeedP2S(int value);
  int nSpeedP2P() const;
  int nSpeedP2P(int value);
  bool bIsOriginUsable() const;
  bool bIsOriginUsable(bool value);
  int IsCreatingFile() const;
  int IsCreatingFile(int value);

private:
  RecordBuffer buffer_;
};

class TaskParamRecord {
public:
  DWORD Define(const std::string& taskUrl = std::string(), const std::string& refUrl = std::string(),
               const std::string& cookies = std::string(), const std::string& fileName = std::string(),
               const std::wstring& savePath = std::wstring(), bool isOnlyOriginal = false,
               bool disableAutoRename = false, bool isResume = true);
  void Release() { buffer_.Release(); }
  DWORD Address() const { return buffer_.Address(); }
  DWORD Size() const { return buffer_.Size(); }  // bytes laid out

  std::string szTaskUrl() const;
  std::string szTaskUrl(const std::string& value);
  std::string szRefUrl() const;
  std::string szRefUrl(const std::string& value);
  std::string szCookies() const;
  std::string szCookies(const std::string& value);
  std::string szFilename() const;
  std::string szFilename(const std::string& value);
  // The folder the package is saved in: a path, so UTF-16 on both sides.
  std::wstring szSavePath() const;
  std::string szSavePath(const std::wstring& value);
  bool IsOnlyOriginal() const;
  bool IsOnlyOriginal(bool value);
  bool DisableAutoRename() const;
  bool DisableAutoRename(bool value);
  bool IsResume() const;
  bool IsResume(bool value);
  long long nExpectedSize() const;
  long long nExpectedSize(long long value);
  int nDeadlineMs() const;
  int nDeadlineMs(int value);

private:
  RecordBuffer buffer_;
};

}  // namespace upd
