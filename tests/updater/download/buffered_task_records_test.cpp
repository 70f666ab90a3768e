#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "protocol/task_states.h"
#include "updater/download/buffered_task_records.h"

namespace {

using upd::TaskInfoRecord;
using upd::TaskParamRecord;

// Offsets of the fields these tests name, from the engine's structures.
constexpr size_t kParamUrl = offsetof(xl::TaskParam, szTaskUrl);
constexpr size_t kParamIsOnlyOriginal = offsetof(xl::TaskParam, IsOnlyOriginal);
constexpr size_t kParamNReserved1 = offsetof(xl::TaskParam, nReserved1);
constexpr size_t kParamDisableAutoRename = offsetof(xl::TaskParam, DisableAutoRename);
constexpr size_t kParamIsResume = offsetof(xl::TaskParam, IsResume);
constexpr size_t kInfoFailCode = offsetof(xl::TaskInfo, fail_code);
constexpr size_t kInfoFilename = offsetof(xl::TaskInfo, szFilename);
constexpr size_t kInfoReserved0 = offsetof(xl::TaskInfo, szReserved0);
constexpr size_t kInfoTotalSize = offsetof(xl::TaskInfo, nTotalSize);
constexpr size_t kInfoTotalDownload = offsetof(xl::TaskInfo, nTotalDownload);
constexpr size_t kInfoPercent = offsetof(xl::TaskInfo, fPercent);
constexpr size_t kInfoSrcTotal = offsetof(xl::TaskInfo, nSrcTotal);
constexpr size_t kInfoSrcUsing = offsetof(xl::TaskInfo, nSrcUsing);
constexpr size_t kInfoDonationP2P = offsetof(xl::TaskInfo, nDonationP2P);
constexpr size_t kInfoDonationOrgin = offsetof(xl::TaskInfo, nDonationOrgin);
constexpr size_t kInfoDonationP2S = offsetof(xl::TaskInfo, nDonationP2S);
constexpr size_t kInfoSpeed = offsetof(xl::TaskInfo, nSpeed);
constexpr size_t kInfoSpeedP2S = offsetof(xl::TaskInfo, nSpeedP2S);
constexpr size_t kInfoSpeedP2P = offsetof(xl::TaskInfo, nSpeedP2P);
constexpr size_t kInfoOriginUsable = offsetof(xl::TaskInfo, bIsOriginUsable);
constexpr size_t kInfoCreatingFile = offsetof(xl::TaskInfo, IsCreatingFile);

std::string At(DWORD address, size_t offset, size_t n) {
  return std::string(reinterpret_cast<const char*>(address) + offset, n);
}

void Poke(DWORD address, size_t offset, const std::string& bytes) {
  std::memcpy(reinterpret_cast<char*>(address) + offset, bytes.data(), bytes.size());
}

std::string Utf16(const wchar_t* text, bool terminator = true) {
  return std::string(reinterpret_cast<const char*>(text), (std::wcslen(text) + (terminator ? 1 : 0)) * 2);
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// The offsets the engine's callers lay the records out with, against the one table both the
// engine's structures and the updater's records are made from.
TEST(TaskRecordTable, FieldsSitAtTheCallersOffsets) {
  struct Case {
    const char* name;
    size_t offset;
  };
  const Case param[] = {{"nReserved", 0},          {"szTaskUrl", 4},         {"szRefUrl", 4172},
                        {"szCookies", 8340},       {"szFilename", 16532},    {"szReserved0", 17052},
                        {"szSavePath", 17572},     {"hReserved", 18092},     {"bReserved", 18096},
                        {"szReserved1", 18100},    {"szReserved2", 18228},   {"IsOnlyOriginal", 18356},
                        {"nReserved1", 18360},     {"DisableAutoRename", 18364}, {"IsResume", 18368},
                        {"nExpectedSize", 18372},  {"nDeadlineMs", 18380},   {"reserved", 18384}};
  const Case info[] = {{"stat", 0},            {"fail_code", 4},        {"szFilename", 8},
                       {"szReserved0", 528},   {"nTotalSize", 1048},    {"nTotalDownload", 1056},
                       {"fPercent", 1064},     {"nReserved0", 1068},    {"nSrcTotal", 1072},
                       {"nSrcUsing", 1076},    {"nReserved1", 1080},    {"nReserved5", 1096},
                       {"nDonationP2P", 1104}, {"nReserved6", 1112},    {"nDonationOrgin", 1120},
                       {"nDonationP2S", 1128}, {"nReserved7", 1136},    {"nReserved8", 1144},
                       {"nSpeed", 1152},       {"nSpeedP2S", 1156},     {"nSpeedP2P", 1160},
                       {"bIsOriginUsable", 1164}, {"fHashPercent", 1165}, {"IsCreatingFile", 1169},
                       {"reserved", 1173}};
  for (const Case& c : param) EXPECT_EQ(taskrec::TableOffset(taskrec::kParamFields, c.name), c.offset) << c.name;
  for (const Case& c : info) EXPECT_EQ(taskrec::TableOffset(taskrec::kInfoFields, c.name), c.offset) << c.name;
  EXPECT_EQ(std::size(taskrec::kParamFields), 18u);
  EXPECT_EQ(std::size(taskrec::kInfoFields), 28u);
  EXPECT_EQ(xl::kParamSize, 26564u);
  EXPECT_EQ(xl::kInfoSize, 1429u);
}

TEST(TaskInfoRecord, DefineLaysOutTheRecordWithStateTwo) {
  TaskInfoRecord info;
  DWORD block = info.Define();
  ASSERT_NE(block, 0u);
  EXPECT_EQ(info.Address(), block);
  EXPECT_EQ(info.Size(), xl::kInfoSize);
  EXPECT_EQ(At(block, 0, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(At(block, 4, xl::kInfoBlock - 4), Zeros(xl::kInfoBlock - 4));

  EXPECT_EQ(info.stat(), 2);
  EXPECT_EQ(info.fail_code(), 0);
  EXPECT_EQ(info.szFilename(), "");
  EXPECT_EQ(info.nTotalSize(), 0);
  EXPECT_EQ(info.nTotalDownload(), 0);
  EXPECT_EQ(info.fPercent(), 0.0f);
  EXPECT_EQ(info.nSrcTotal(), 0);
  EXPECT_EQ(info.nSrcUsing(), 0);
  EXPECT_EQ(info.nDonationP2P(), 0);
  EXPECT_EQ(info.nDonationOrgin(), 0);
  EXPECT_EQ(info.nDonationP2S(), 0);
  EXPECT_EQ(info.nSpeed(), 0);
  EXPECT_EQ(info.nSpeedP2S(), 0);
  EXPECT_EQ(info.nSpeedP2P(), 0);
  EXPECT_FALSE(info.bIsOriginUsable());
  EXPECT_EQ(info.IsCreatingFile(), 0);
}

// Each accessor writes its own bytes at its own offset, and reads them back.
TEST(TaskInfoRecord, AccessorsWriteAndReadAtTheirOffsets) {
  TaskInfoRecord r;
  struct Case {
    const char* field;
    size_t offset;
    std::string bytes;
    std::function<bool(TaskInfoRecord&)> write;
    std::function<bool(const TaskInfoRecord&)> readsBack;
  } cases[] = {
      {"stat", 0, std::string("\4\0\0\0", 4), [](TaskInfoRecord& i) { return i.stat(4) == 1; },
       [](const TaskInfoRecord& i) { return i.stat() == 4; }},
      {"fail_code", kInfoFailCode, std::string("\x94\x01\0\0", 4), [](TaskInfoRecord& i) { return i.fail_code(404) == 1; },
       [](const TaskInfoRecord& i) { return i.fail_code() == 404; }},
      {"nTotalSize", kInfoTotalSize, std::string("\x9A\x78\x56\x34\x12\0\0\0", 8),
       [](TaskInfoRecord& i) { return i.nTotalSize(0x123456789ALL) == 1; },
       [](const TaskInfoRecord& i) { return i.nTotalSize() == 0x123456789ALL; }},
      {"nTotalDownload", kInfoTotalDownload, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8),
       [](TaskInfoRecord& i) { return i.nTotalDownload(-1) == 1; },
       [](const TaskInfoRecord& i) { return i.nTotalDownload() == -1; }},
      {"fPercent", kInfoPercent, std::string("\0\0\x80\x3E", 4), [](TaskInfoRecord& i) { return i.fPercent(0.25f) == 1.0f; },
       [](const TaskInfoRecord& i) { return i.fPercent() == 0.25f; }},
      {"nSrcTotal", kInfoSrcTotal, std::string("\3\0\0\0", 4), [](TaskInfoRecord& i) { return i.nSrcTotal(3) == 1; },
       [](const TaskInfoRecord& i) { return i.nSrcTotal() == 3; }},
      {"nSrcUsing", kInfoSrcUsing, std::string("\2\0\0\0", 4), [](TaskInfoRecord& i) { return i.nSrcUsing(2) == 1; },
       [](const TaskInfoRecord& i) { return i.nSrcUsing() == 2; }},
      {"nDonationP2P", kInfoDonationP2P, std::string("\5\0\0\0\1\0\0\0", 8),
       [](TaskInfoRecord& i) { return i.nDonationP2P(0x100000005LL) == 1; },
       [](const TaskInfoRecord& i) { return i.nDonationP2P() == 0x100000005LL; }},
      {"nDonationOrgin", kInfoDonationOrgin, std::string("\6\0\0\0\0\0\0\0", 8),
       [](TaskInfoRecord& i) { return i.nDonationOrgin(6) == 1; },
       [](const TaskInfoRecord& i) { return i.nDonationOrgin() == 6; }},
      {"nDonationP2S", kInfoDonationP2S, std::string("\7\0\0\0\0\0\0\0", 8),
       [](TaskInfoRecord& i) { return i.nDonationP2S(7) == 1; },
       [](const TaskInfoRecord& i) { return i.nDonationP2S() == 7; }},
      {"nSpeed", kInfoSpeed, std::string("\xFF\x03\0\0", 4), [](TaskInfoRecord& i) { return i.nSpeed(1023) == 1; },
       [](const TaskInfoRecord& i) { return i.nSpeed() == 1023; }},
      {"nSpeedP2S", kInfoSpeedP2S, std::string("\x08\0\0\0", 4), [](TaskInfoRecord& i) { return i.nSpeedP2S(8) == 1; },
       [](const TaskInfoRecord& i) { return i.nSpeedP2S() == 8; }},
      {"nSpeedP2P", kInfoSpeedP2P, std::string("\x09\0\0\0", 4), [](TaskInfoRecord& i) { return i.nSpeedP2P(9) == 1; },
       [](const TaskInfoRecord& i) { return i.nSpeedP2P() == 9; }},
      {"bIsOriginUsable", kInfoOriginUsable, std::string("\1", 1),
       [](TaskInfoRecord& i) { return i.bIsOriginUsable(true); }, [](const TaskInfoRecord& i) { return i.bIsOriginUsable(); }},
      {"IsCreatingFile", kInfoCreatingFile, std::string("\x0A\0\0\0", 4),
       [](TaskInfoRecord& i) { return i.IsCreatingFile(10) == 1; },
       [](const TaskInfoRecord& i) { return i.IsCreatingFile() == 10; }},
      {"szFilename", kInfoFilename, Utf16(L"pkg.zip"), [](TaskInfoRecord& i) { return i.szFilename("pkg.zip") == "1"; },
       [](const TaskInfoRecord& i) { return i.szFilename() == "pkg.zip"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    DWORD block = r.Define();
    ASSERT_NE(block, 0u);
    std::string before = At(block, 0, xl::kInfoBlock);
    EXPECT_TRUE(c.write(r));
    EXPECT_TRUE(c.readsBack(r));
    std::string expected = before;
    expected.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_EQ(At(block, 0, xl::kInfoBlock), expected) << "only the field's own bytes change";
  }
}

TEST(TaskInfoRecord, ReadingRulesForEachValueType) {
  TaskInfoRecord r;
  DWORD block = r.Define();
  ASSERT_NE(block, 0u);
  // A one-byte boolean reads as a value extended with zero bytes.
  Poke(block, kInfoOriginUsable, "\x80");
  EXPECT_TRUE(r.bIsOriginUsable());
  EXPECT_TRUE(r.bIsOriginUsable(false));
  EXPECT_EQ(At(block, kInfoOriginUsable, 1), std::string(1, '\0'));
  EXPECT_FALSE(r.bIsOriginUsable());
  // Signed 32-bit and 64-bit integers, little-endian.
  Poke(block, kInfoSpeed, "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(r.nSpeed(), -2);
  Poke(block, kInfoTotalSize, std::string("\0\0\0\0\0\0\0\x80", 8));
  EXPECT_EQ(r.nTotalSize(), INT64_MIN);
  // The float nearest to 0.57 stays that float.
  float f = 0.57f;
  Poke(block, kInfoPercent, std::string(reinterpret_cast<const char*>(&f), 4));
  EXPECT_EQ(r.fPercent(), 0.57f);
}

TEST(TaskInfoRecord, FileNameTextRoundTripsThroughUtf16) {
  TaskInfoRecord r;
  DWORD block = r.Define();
  ASSERT_NE(block, 0u);
  Poke(block, kInfoFilename, Utf16(L"\u66F4\u65B0\u5305.zip"));  // the engine's UTF-16 name
  EXPECT_EQ(r.szFilename(), "更新包.zip");
  EXPECT_EQ(r.szFilename("中文名称.zip"), "1");
  EXPECT_EQ(At(block, kInfoFilename, 18), Utf16(L"\u4E2D\u6587\u540D\u79F0.zip"));
  EXPECT_EQ(r.szFilename(), "中文名称.zip");
  // A field without a terminator reads as all its units and no further.
  std::string units;
  for (int i = 0; i < 260; ++i) units += std::string("A\0", 2);
  Poke(block, kInfoFilename, units);
  Poke(block, kInfoReserved0, std::string("B\0B\0", 4));
  EXPECT_EQ(r.szFilename(), std::string(260, 'A'));
}

TEST(TaskInfoRecord, UndefinedRecordReadsZeroAndRefusesWrites) {
  TaskInfoRecord r;
  EXPECT_EQ(r.Address(), 0u);
  EXPECT_EQ(r.stat(), 0);
  EXPECT_EQ(r.szFilename(), "");
  EXPECT_EQ(r.stat(4), 0);
  EXPECT_EQ(r.nTotalSize(1), 0);
  EXPECT_EQ(r.fPercent(0.5f), 0.0f);
  EXPECT_FALSE(r.bIsOriginUsable(true));
  EXPECT_EQ(r.szFilename("x"), "0");
  ASSERT_NE(r.Define(), 0u);
  r.Release();
  EXPECT_EQ(r.Address(), 0u);
  EXPECT_EQ(r.stat(), 0);
}

TEST(TaskParamRecord, DefineWithOnlyAnAddressTakesTheDefaults) {
  TaskParamRecord p;
  DWORD block = p.Define("http://h/pkg.zip");
  ASSERT_NE(block, 0u);
  EXPECT_EQ(p.Size(), xl::kParamSize);
  EXPECT_TRUE(p.IsResume());
  EXPECT_FALSE(p.IsOnlyOriginal());
  EXPECT_FALSE(p.DisableAutoRename());
  EXPECT_EQ(p.szTaskUrl(), "http://h/pkg.zip");
  EXPECT_EQ(p.szRefUrl(), "");
  EXPECT_EQ(p.szCookies(), "");

  std::string image = Zeros(xl::kParamBlock);
  image.replace(kParamUrl, 34, Utf16(L"http://h/pkg.zip"));
  image[kParamNReserved1] = 5;
  image[kParamIsResume] = 1;
  EXPECT_EQ(At(block, 0, xl::kParamBlock), image);
}

TEST(TaskParamRecord, DefineWithEveryArgumentFillsTheEngineLayout) {
  TaskParamRecord p;
  const std::wstring folder = L"C:\\程序\\Mu\u00F1oz \uD55C";  // a path 936 cannot hold stays whole
  DWORD block = p.Define("http://h/a/pkg.zip", "http://h/", "k=v", "pkg.zip", folder, true, true, false);
  ASSERT_NE(block, 0u);
  const xl::TaskParam& seen = *reinterpret_cast<const xl::TaskParam*>(block);
  EXPECT_STREQ(seen.szTaskUrl, L"http://h/a/pkg.zip");
  EXPECT_STREQ(seen.szRefUrl, L"http://h/");
  EXPECT_STREQ(seen.szCookies, L"k=v");
  EXPECT_STREQ(seen.szFilename, L"pkg.zip");
  EXPECT_EQ(std::wstring(seen.szSavePath), folder);
  EXPECT_EQ(seen.IsOnlyOriginal, 1);
  EXPECT_EQ(seen.DisableAutoRename, 1);
  EXPECT_EQ(seen.IsResume, 0);
  EXPECT_EQ(seen.nReserved1, 5);
  EXPECT_EQ(seen.nReserved, 0);
  EXPECT_EQ(seen.bReserved, 0);
  EXPECT_EQ(p.szSavePath(), folder);
  EXPECT_EQ(p.szCookies(), "k=v");
}

TEST(TaskParamRecord, AccessorsWriteTextWithTerminatorAndBooleansAsOneByte) {
  TaskParamRecord p;
  DWORD block = p.Define("http://h/a-much-longer-address/pkg.zip");
  ASSERT_NE(block, 0u);
  EXPECT_EQ(p.szTaskUrl("http://x/"), "1");
  EXPECT_EQ(p.szTaskUrl(), "http://x/") << "the terminator ends the shorter text";
  EXPECT_EQ(At(block, kParamUrl, 22), Utf16(L"http://x/") + std::string("-\0", 2));
  EXPECT_EQ(p.szFilename("更新包.zip"), "1");
  EXPECT_EQ(p.szFilename(), "更新包.zip");

  EXPECT_TRUE(p.IsOnlyOriginal(true));
  EXPECT_EQ(At(block, kParamIsOnlyOriginal, 4), std::string("\1\0\0\0", 4));
  // A boolean reads all four bytes but writes only the first.
  Poke(block, kParamDisableAutoRename, std::string("\0\1\0\0", 4));
  EXPECT_TRUE(p.DisableAutoRename());
  EXPECT_TRUE(p.IsResume(false));
  EXPECT_FALSE(p.IsResume());

  TaskParamRecord undefined;
  EXPECT_EQ(undefined.szTaskUrl("x"), "0");
  EXPECT_FALSE(undefined.IsResume(true));
  EXPECT_FALSE(undefined.IsResume());
}

TEST(TaskParamRecord, LongAddressIsCutAtTheFieldWithoutTerminator) {
  for (size_t length : {2083u, 2084u, 3000u}) {
    SCOPED_TRACE(length);
    std::string url = "http://h/" + std::string(length - 9, 'a');
    TaskParamRecord p;
    DWORD block = p.Define(url, "http://ref/");
    ASSERT_NE(block, 0u);
    const xl::TaskParam& seen = *reinterpret_cast<const xl::TaskParam*>(block);
    size_t units = 0;
    while (units < 2084 && seen.szTaskUrl[units] != 0) ++units;
    EXPECT_EQ(units, std::min<size_t>(length, 2084));
    EXPECT_EQ(p.szTaskUrl(), url.substr(0, 2084));
    EXPECT_EQ(p.szRefUrl(), "http://ref/") << "the next field is intact";
  }
}

TEST(TextConversion, EmptyTextIsOneZeroUnit) {
  EXPECT_EQ(upd::AnsiToUtf16Bytes(""), std::string(2, '\0'));
  EXPECT_EQ(upd::AnsiToUtf16Bytes("中"), Utf16(L"\u4E2D"));
  EXPECT_EQ(upd::Utf16BytesToAnsi(""), "");
  EXPECT_EQ(upd::Utf16BytesToAnsi(std::string("\0\0A\0", 4)), "");
  EXPECT_EQ(upd::Utf16BytesToAnsi(std::string("A\0B", 3)), "A") << "an odd last byte is no unit";
}

}  // namespace
