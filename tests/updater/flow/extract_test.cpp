#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/base/files.h"
#include "tests/support/wide_path.h"
#include "updater/flow/extract.h"
#include "tests/support/zip_builder.h"

namespace {

using testsupport::W;
using updater::ExtractPackage;
using updater::ExtractResult;

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteReadOnly(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(tk::WriteWholeFile(W(path), bytes));
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// A fresh folder of the test's own in the working folder.
std::string FreshFolder(const std::string& name) {
  RemoveTree(name);
  CreateDirectoryA(name.c_str(), nullptr);
  return name;
}

bool HasStagingLeft(const std::string& target) {
  for (const std::string& name : Listing(target))
    if (name.rfind(".update-staging-", 0) == 0) return true;
  return false;
}

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919u) >> 5);
  return s;
}

TEST(ExtractPackage, InstallsEveryEntryAndReplacesExistingFiles) {
  std::string root = FreshFolder("normal");
  std::string target = root + "\\target";
  CreateDirectoryA(target.c_str(), nullptr);
  ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\old.txt"), "old"));
  WriteReadOnly(target + "\\ro.txt", "old read-only");
  ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\keep.txt"), "untouched"));
  CreateDirectoryA((target + "\\sub").c_str(), nullptr);
  WriteReadOnly(target + "\\sub\\old2.txt", "old 2");

  const std::string big = Pattern(3 * 1024 * 1024 + 17);
  std::vector<ZipEntry> entries = {
      {"old.txt", "new content"},
      {"ro.txt", "new read-only"},
      {"new/dir/deep.txt", "deep"},
      {"emptydir/", ""},
      {"sub\\old2.txt", "replaced"},
      {"数据/中文.txt", "cn"},  // code page 936 name bytes
      {u8"utf8名/文件.txt", "u8", true},
      {"big.bin", big},
  };
  ASSERT_TRUE(WriteZip(root + "\\pkg.zip", entries));

  std::vector<int> progress;
  ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(target), [&](int p) { progress.push_back(p); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.entries, 8);
  EXPECT_EQ(r.installed, 8);
  EXPECT_TRUE(r.skipped.empty());

  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\old.txt")), "new content");
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\ro.txt")), "new read-only");
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\new\\dir\\deep.txt")), "deep");
  EXPECT_TRUE(IsFolder(target + "\\emptydir"));
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\sub\\old2.txt")), "replaced");
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\数据\\中文.txt")), "cn");
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\utf8名\\文件.txt")), "u8");
  EXPECT_TRUE(tk::ReadWholeFile(W(target + "\\big.bin")) == big);
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\keep.txt")), "untouched");
  EXPECT_TRUE(HasStagingLeft(target)) << "the replaced files are removed afterwards";
  RemoveLeftover(r);
  EXPECT_FALSE(HasStagingLeft(target));

  // The entry's time is kept as the file's modification time.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA((target + "\\new\\dir\\deep.txt").c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  SYSTEMTIME when;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &when);
  EXPECT_EQ(when.wYear, 2024);

  // Rising as the entries are staged, every entry counted before the files move (99 at
  // most), then a single 100 at the very end.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress[progress.size() - 2], 99);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(ExtractPackage, SingleEntryIntoFolderWithTrailingBackslash) {
  std::string root = FreshFolder("single");
  ASSERT_TRUE(WriteZip(root + "\\pkg.zip", {{"only.txt", "1"}}));
  std::vector<int> progress;
  ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(root + "\\"), [&](int p) { progress.push_back(p); });
  EXPECT_TRUE(r.ok) << r.error;
  // The 100 comes only once the files are in place: the last entry reports 99.
  EXPECT_EQ(progress, (std::vector<int>{99, 100}));
  // The staging folder waits for the new release to prove itself (RemoveLeftover or TakeBack).
  ASSERT_NE(r.staging, nullptr);
  RemoveLeftover(r);
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"only.txt", "pkg.zip"}));
}

TEST(ExtractPackage, LaterEntryOfTheSameNameWins) {
  std::string root = FreshFolder("duplicates");
  CreateDirectoryA((root + "\\old").c_str(), nullptr);
  ASSERT_TRUE(WriteZip(root + "\\pkg.zip", {{"old/dup.txt", "first"},
                                             {"new/dup.txt", "first"},
                                             {"old/DUP.TXT", "second"},
                                             {"new\\Dup.txt", "second"},
                                             {"new/", ""}}));
  ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(root));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.installed, 3);
  EXPECT_EQ(tk::ReadWholeFile(W(root + "\\old\\dup.txt")), "second");
  EXPECT_EQ(tk::ReadWholeFile(W(root + "\\new\\dup.txt")), "second");
  EXPECT_EQ(Listing(root + "\\old").size(), 1u);
  EXPECT_EQ(Listing(root + "\\new").size(), 1u);
}

TEST(ExtractPackage, UnsafeNamesAreRefused) {
  const std::pair<std::wstring, bool> names[] = {
      {L"a.txt", true},           {L"dir/a.txt", true},        {L"dir\\sub\\", true},
      {L"a..b.txt", true},        {L".hidden", true},          {L"console.txt", true},
      {L"COM10", true},           {L"LPT0.txt", true},         {L"nul_x.txt", true},
      {L"dir//a.txt", true},      {L"", false},                {L"../a.txt", false},
      {L"..\\a.txt", false},      {L"a/../../b.txt", false},   {L"a/..", false},
      {L"/etc/a.txt", false},     {L"\\a.txt", false},         {L"\\\\server\\share\\a.txt", false},
      {L"\\\\?\\C:\\a.txt", false}, {L"C:\\a.txt", false},     {L"C:a.txt", false},
      {L"a.txt:stream", false},   {L"NUL", false},             {L"nul.txt", false},
      {L"CON", false},            {L"dir/con.tar.gz", false},  {L"PRN", false},
      {L"aux.h", false},          {L"COM1", false},            {L"com9.log", false},
      {L"LPT1", false},           {L"lpt9.txt", false},        {L"NUL .txt", false},
      {L"dir./a.txt", false},     {L"dir /a.txt", false},      {L"a.txt.", false},
      {L"a.txt ", false},         {L".", false},               {L"./a.txt", false},
      {L"/", false},
  };
  for (const auto& n : names) {
    std::string shown(n.first.begin(), n.first.end());
    EXPECT_EQ(updater::IsSafeEntryName(n.first), n.second) << shown;
  }
}

TEST(ExtractPackage, ZipSlipPackageWritesNothingOutside) {
  std::string root = FreshFolder("slip");
  std::string outer = root + "\\outer";
  std::string target = outer + "\\target";
  CreateDirectoryA(outer.c_str(), nullptr);
  CreateDirectoryA(target.c_str(), nullptr);
  const char* unsafe[] = {
      "../escape1.txt", "..\\escape2.txt", "sub/../../escape3.txt", "sub\\..\\..\\..\\escape4.txt",
      "/abs-slash.txt", "\\abs-backslash.txt", "\\\\server\\share\\unc.txt", "\\\\?\\C:\\long-prefix.txt",
      "C:\\drive.txt", "C:drive-relative.txt", "file.txt:ads", "NUL", "con.txt", "Com1.log", "lpt9",
      "aux/x.txt", "dot./x.txt", "blank /x.txt", "x.txt.", "x.txt ",
  };
  std::vector<ZipEntry> entries;
  for (const char* name : unsafe) entries.push_back({name, "evil"});
  entries.push_back({u8"../utf8-escape.txt", "evil", true});
  entries.push_back({"safe.txt", "good"});
  ASSERT_TRUE(WriteZip(outer + "\\pkg.zip", entries));

  std::vector<int> progress;
  ExtractResult r = ExtractPackage(W(outer + "\\pkg.zip"), W(target), [&](int p) { progress.push_back(p); });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.skipped.size(), entries.size() - 1);
  EXPECT_EQ(r.installed, 1);
  RemoveLeftover(r);
  EXPECT_EQ(Listing(target), std::vector<std::string>{"safe.txt"});
  EXPECT_EQ(Listing(outer), (std::vector<std::string>{"pkg.zip", "target"}));
  EXPECT_EQ(Listing(root), std::vector<std::string>{"outer"});
  for (const char* elsewhere : {"C:\\drive.txt", "C:\\long-prefix.txt", "\\abs-slash.txt", "\\abs-backslash.txt",
                                "..\\escape1.txt", "..\\escape4.txt"})
    EXPECT_FALSE(Exists(elsewhere)) << elsewhere;
  EXPECT_EQ(progress.back(), 100);
}

struct DamageCase {
  const char* what;
  std::vector<ZipEntry> entries;  // empty: the archive bytes below are written instead
  std::string archiveBytes;
  const char* named;  // the damaged entry the error names, if any
};

TEST(ExtractPackage, DamagedPackageInstallsNothing) {
  std::vector<ZipEntry> intact = {{"first.txt", "new first"}, {"dir/second.txt", Pattern(200000)}, {"third.txt", "3"}};
  ASSERT_TRUE(WriteZip("intact.zip", intact));
  std::string whole = tk::ReadWholeFile(L"intact.zip");
  ASSERT_FALSE(whole.empty());

  auto damagedSecond = [&](ZipEntry::Damage d) {
    std::vector<ZipEntry> e = intact;
    e[1].damage = d;
    return e;
  };
  // Many entries staged side by side, two of them damaged: the first in the archive is named.
  std::vector<ZipEntry> many = {{"first.txt", "new first"}};
  for (int i = 0; i < 300; ++i) many.push_back({"many/" + std::to_string(i) + ".bin", Pattern(3000 + i)});
  many[120].damage = ZipEntry::kWrongCrc;
  many[250].damage = ZipEntry::kBadDeflateData;
  const DamageCase cases[] = {
      {"CRC mismatch", damagedSecond(ZipEntry::kWrongCrc), "", "dir/second.txt"},
      {"bad deflate data", damagedSecond(ZipEntry::kBadDeflateData), "", "dir/second.txt"},
      {"entry shorter than its header says", damagedSecond(ZipEntry::kShortData), "", "dir/second.txt"},
      {"two damaged among many", many, "", "many/119.bin"},
      {"not a ZIP file", {}, "This is plain text, not an archive.\r\n", nullptr},
      {"cut in half", {}, whole.substr(0, whole.size() / 2), nullptr},
      {"central directory cut", {}, whole.substr(0, whole.size() - 30), nullptr},
      {"empty file", {}, "", nullptr},
  };
  for (const DamageCase& c : cases) {
    std::string root = FreshFolder("damaged");
    std::string target = root + "\\target";
    CreateDirectoryA(target.c_str(), nullptr);
    WriteReadOnly(target + "\\first.txt", "old first");
    std::string package = root + "\\pkg.zip";
    if (!c.entries.empty())
      ASSERT_TRUE(WriteZip(package, c.entries)) << c.what;
    else
      ASSERT_TRUE(tk::WriteWholeFile(W(package), c.archiveBytes)) << c.what;

    std::vector<int> progress;
    ExtractResult r = ExtractPackage(W(package), W(target), [&](int p) { progress.push_back(p); });
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error, "") << c.what;
    if (c.named) {
      EXPECT_NE(r.error.find(c.named), std::string::npos) << c.what << ": " << r.error;
    }
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0) << c.what;
    EXPECT_EQ(tk::ReadWholeFile(W(target + "\\first.txt")), "old first") << c.what;
    EXPECT_EQ(Listing(target), std::vector<std::string>{"first.txt"}) << c.what;
  }
  ExtractResult missing = ExtractPackage(L"damaged\\no-such.zip", L"damaged\\target");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error, "");
  ExtractResult noTarget = ExtractPackage(L"intact.zip", L"damaged\\no-such-folder");
  EXPECT_FALSE(noTarget.ok);
  EXPECT_FALSE(Exists("damaged\\no-such-folder"));
}

TEST(ExtractPackage, FailureWhileMovingPutsEverythingBack) {
  std::string root = FreshFolder("rollback");
  std::string target = root + "\\target";
  CreateDirectoryA(target.c_str(), nullptr);
  WriteReadOnly(target + "\\a.txt", "old a");
  CreateDirectoryA((target + "\\blocker").c_str(), nullptr);
  ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\blocker\\inside.txt"), "inside"));
  // A file entry where the target holds a folder cannot be put in place.
  ASSERT_TRUE(WriteZip(root + "\\pkg.zip", {{"a.txt", "new a"}, {"newdir/n.txt", "n"}, {"blocker", "file"}}));

  std::vector<int> progress;
  ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(target), [&](int p) { progress.push_back(p); });
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("blocker"), std::string::npos) << r.error;
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\a.txt")), "old a");
  EXPECT_TRUE(GetFileAttributesA((target + "\\a.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(tk::ReadWholeFile(W(target + "\\blocker\\inside.txt")), "inside");
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"a.txt", "blocker"}));
}

TEST(ExtractPackage, StagingLeftByAnEarlierRunIsCleared) {
  std::string root = FreshFolder("stale");
  std::string stale = root + "\\.update-staging-1-2";
  CreateDirectoryA(stale.c_str(), nullptr);
  WriteReadOnly(stale + "\\0.old", "replaced earlier");
  ASSERT_TRUE(WriteZip(root + "\\pkg.zip", {{"x.txt", "x"}}));
  ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(root));
  EXPECT_TRUE(r.ok) << r.error;
  RemoveLeftover(r);
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"pkg.zip", "x.txt"}));
}

// A folder whose every file the package replaces is swapped whole; one that holds anything
// else keeps it and has its files replaced one by one. A failure later on puts both back.
TEST(ExtractPackage, CoveredFoldersAreSwappedAndPutBackOnFailure) {
  for (bool failLater : {false, true}) {
    SCOPED_TRACE(failLater ? "failing" : "succeeding");
    std::string root = FreshFolder("swap");
    std::string target = root + "\\target";
    CreateDirectoryA(target.c_str(), nullptr);
    CreateDirectoryA((target + "\\covered").c_str(), nullptr);
    CreateDirectoryA((target + "\\covered\\inner").c_str(), nullptr);
    WriteReadOnly(target + "\\covered\\a.txt", "old a");
    ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\covered\\inner\\c.txt"), "old c"));
    CreateDirectoryA((target + "\\partial").c_str(), nullptr);
    ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\partial\\b.txt"), "old b"));
    ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\partial\\user.txt"), "the user's"));
    CreateDirectoryA((target + "\\zz").c_str(), nullptr);
    ASSERT_TRUE(tk::WriteWholeFile(W(target + "\\zz\\keep.txt"), "kept"));
    std::vector<ZipEntry> entries = {
        {"covered/a.txt", "new a"}, {"covered/inner/c.txt", "new c"}, {"covered/added.txt", "added"},
        {"partial/b.txt", "new b"},
    };
    if (failLater) entries.push_back({"zz", "a file where the target has a folder"});
    ASSERT_TRUE(WriteZip(root + "\\pkg.zip", entries));
    ExtractResult r = ExtractPackage(W(root + "\\pkg.zip"), W(target));
    EXPECT_EQ(r.ok, !failLater) << r.error;
    RemoveLeftover(r);
    EXPECT_FALSE(HasStagingLeft(target));
    EXPECT_EQ(tk::ReadWholeFile(W(target + "\\partial\\user.txt")), "the user's");
    EXPECT_EQ(tk::ReadWholeFile(W(target + "\\zz\\keep.txt")), "kept");
    if (!failLater) {
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\covered\\a.txt")), "new a");
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\covered\\inner\\c.txt")), "new c");
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\covered\\added.txt")), "added");
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\partial\\b.txt")), "new b");
    } else {
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\covered\\a.txt")), "old a");
      EXPECT_TRUE(GetFileAttributesA((target + "\\covered\\a.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\covered\\inner\\c.txt")), "old c");
      EXPECT_FALSE(tk::ReadWholeFile(W(target + "\\covered\\added.txt")) == "added");
      EXPECT_EQ(tk::ReadWholeFile(W(target + "\\partial\\b.txt")), "old b");
    }
  }
}

}  // namespace
