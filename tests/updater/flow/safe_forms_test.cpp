#include <windows.h>
#include <gtest/gtest.h>

#include "toolkit/base/files.h"
#include "protocol/update_files.h"
#include "updater/flow/safe_forms.h"

namespace {

using namespace updater;

TEST(IsPlainFileName, Table) {
  const std::pair<std::string, bool> cases[] = {
      {"pkg.zip", true},      {"更新包 v2.zip", true}, {"a", true},          {"..zip", true},
      {"", false},            {".", false},           {"..", false},        {"dir\\pkg.zip", false},
      {"dir/pkg.zip", false}, {"C:pkg.zip", false},   {"pkg*.zip", false},  {"pkg?.zip", false},
      {"p\"kg.zip", false},   {"<pkg>.zip", false},   {"p|kg.zip", false},  {"pkg\t.zip", false},
      {"pkg\n", false},       {std::string("p\0k", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.first), c.second) << c.first;
}

TEST(WebAddressToOpen, OnlyHostPortAndQuery) {
  const std::pair<std::string, std::string> cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"example.com:8080", "http://example.com:8080"},
      {"example.com?a=1&b=%20x#top", "http://example.com?a=1&b=%20x#top"},
      {"example.com:81?q=a:b", "http://example.com:81?q=a:b"},
      {"my-host_1.example~x", "http://my-host_1.example~x"},
      {"none", "http://none"},
      {"", ""},
      {"C:\\Windows\\system32\\calc.exe", ""},
      {"C:", ""},
      {"\\\\server\\share", ""},
      {"calc.exe /c", ""},
      {"file:", ""},
      {"host:", ""},
      {"host:80x", ""},
      {":80", ""},
      {"?q=1", ""},
      {"host name", ""},
      {"host\"&calc", ""},
      {"例子.com", ""},
      {"host?a=<b>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WebAddressToOpen(c.first), c.second) << c.first;
}

TEST(CleanupScript, ExactBytes) {
  EXPECT_EQ(CleanupScriptText(L"C:\\Program Files\\Repliqo\\", L"pkg.zip"),
            L"  Dim fso\r\n"
            L"  Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
            L"  Wscript.Sleep(1000)\r\n"
            L"  fso.DeleteFile(\"C:\\Program Files\\Repliqo\\pkg.zip\")\r\n"
            L"  fso.DeleteFile(\"C:\\Program Files\\Repliqo\\tem.vbs\")");
  // Quotes inside the string literals are doubled.
  std::wstring quoted = CleanupScriptText(L"D:\\a\"b\\", L"x\"y.zip");
  EXPECT_NE(quoted.find(L"  fso.DeleteFile(\"D:\\a\"\"b\\x\"\"y.zip\")\r\n"), std::wstring::npos) << quoted;
  EXPECT_NE(quoted.find(L"  fso.DeleteFile(\"D:\\a\"\"b\\tem.vbs\")"), std::wstring::npos) << quoted;
}

TEST(CleanupScript, WrittenHiddenAndReplacesAHiddenCopy) {
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  std::wstring dir = std::wstring(cwd) + L"\\";
  for (const wchar_t* name : {L"first.zip", L"second ñ 한.zip"}) {  // the second run meets the hidden copy
    std::wstring path = WriteCleanupScript(dir, name);
    ASSERT_EQ(path, dir + L"tem.vbs");
    // UTF-16 after a byte-order mark: the script host reads it so on every system.
    EXPECT_EQ(tk::ReadWholeFile(path), tk::CleanupScriptBytes(CleanupScriptText(dir, name)));
    EXPECT_EQ(tk::ReadWholeFile(path).compare(0, 2, "\xFF\xFE"), 0);
    DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  }
  SetFileAttributesW((dir + L"tem.vbs").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW((dir + L"tem.vbs").c_str());
  EXPECT_EQ(WriteCleanupScript(dir + L"missing-folder\\", L"x.zip"), L"");
}

TEST(Sha256, KnownVectorsAndChecks) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Longer than one read, so the digest is built from several pieces.
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& v : vectors) {
    ASSERT_TRUE(tk::WriteWholeFile(L"hash.bin", v.first));
    EXPECT_EQ(FileSha256(L"hash.bin"), v.second) << v.first.size();
  }
  std::string upper = "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0";
  EXPECT_TRUE(FileMatchesSha256(L"hash.bin", upper));
  std::string other = upper;
  other[63] = '1';
  EXPECT_FALSE(FileMatchesSha256(L"hash.bin", other));
  EXPECT_FALSE(FileMatchesSha256(L"hash.bin", upper.substr(1)));
  EXPECT_EQ(FileSha256(L"no-such-file.bin"), "");
  EXPECT_FALSE(FileMatchesSha256(L"no-such-file.bin", upper));
  tk::DeleteFileAt(L"hash.bin");
}

TEST(Sha256, TextCheck) {
  const std::pair<std::string, bool> cases[] = {
      {std::string(64, 'a'), true},       {std::string(64, 'F'), true},
      {"0123456789abcdefABCDEF" + std::string(42, '0'), true},
      {std::string(63, 'a'), false},      {std::string(65, 'a'), false},
      {std::string(63, 'a') + "g", false}, {"", false},
      {std::string(63, 'a') + " ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSha256Text(c.first), c.second) << c.first;
}

}  // namespace
