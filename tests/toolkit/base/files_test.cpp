#include <windows.h>
#include <gtest/gtest.h>

#include "toolkit/base/files.h"

TEST(Environment, AnsiCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }

TEST(Files, WholeFileRoundTripAndMissingFile) {
  std::string bytes("a\0b\r\n\xC4\xE3", 7);
  ASSERT_TRUE(tk::WriteWholeFile(L"rt.bin", bytes));
  EXPECT_EQ(tk::ReadWholeFile(L"rt.bin"), bytes);
  EXPECT_EQ(tk::BytesToText(bytes), "a");
  EXPECT_EQ(tk::ReadWholeFile(L"missing.bin"), "");
  ASSERT_TRUE(tk::WriteWholeFile(L"other.bin", "x"));
  EXPECT_FALSE(tk::RenameFile(L"rt.bin", L"other.bin")) << "rename must fail when the target exists";
  EXPECT_TRUE(tk::DeleteFileAt(L"other.bin"));
  EXPECT_TRUE(tk::RenameFile(L"rt.bin", L"other.bin"));
  tk::DeleteFileAt(L"other.bin");
}

TEST(Files, IniReadWriteAndBlankArguments) {
  tk::DeleteFileAt(L".\\t.ini");
  ASSERT_TRUE(tk::IniWrite(L".\\t.ini", "系统配置", "Set", "2"));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Set"), "2");
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Missing"), "");
  EXPECT_EQ(tk::IniRead(L".\\t.ini", " \t", "Set"), "");
  EXPECT_EQ(tk::IniRead(L"  ", "系统配置", "Set"), "");
  std::string longValue(12000, 'v');
  ASSERT_TRUE(tk::IniWrite(L".\\t.ini", "系统配置", "Long", longValue));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Long"), longValue) << "read whole, never cut";
  ASSERT_TRUE(tk::IniDeleteSection(L".\\t.ini", "系统配置"));
  EXPECT_EQ(tk::IniRead(L".\\t.ini", "系统配置", "Set"), "");
}
