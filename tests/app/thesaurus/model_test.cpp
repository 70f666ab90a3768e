// The thesaurus in memory: its keyword rows after each change against a full reading of the
// file, saves that fail half-way, long entries, backups.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/thesaurus/backups.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/held_bytes.h"
#include "toolkit/base/text.h"
#include "tests/support/file_times.h"

using Texts = std::vector<std::string>;

namespace {

void DeleteFilesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// An empty folder of the working directory for each test, named after it.
std::wstring Folder() {
  std::wstring folder = L".\\模型_" + tk::WideFrom936(::testing::UnitTest::GetInstance()->current_test_info()->name());
  CreateDirectoryW(folder.c_str(), nullptr);
  DeleteFilesIn(folder + L"\\backup");
  DeleteFilesIn(folder);
  return folder;
}

bool FailingReplace(const std::wstring&, const std::wstring&) {
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace

TEST(RowChanges, DiffThenApplyGivesTheNewRows) {
  struct Case {
    Texts before, after;
    size_t first, removed;
  } cases[] = {
      {{}, {}, 0, 0},
      {{"a", "b"}, {"a", "b", "c"}, 2, 0},
      {{"a", "b", "c"}, {"a", "c"}, 1, 1},
      {{"a", "b", "c"}, {"a", "x", "c"}, 1, 1},
      {{"a", "a", "a"}, {"a", "a"}, 2, 1},
      {{"a"}, {}, 0, 1},
      {{"x", "y"}, {"p", "q", "r"}, 0, 2},
  };
  for (const Case& c : cases) {
    app::RowChange change = app::DiffRows(c.before, c.after);
    EXPECT_EQ(change.first, c.first);
    EXPECT_EQ(change.removed, c.removed);
    Texts rows = c.before;
    app::ApplyRowChange(rows, change);
    EXPECT_EQ(rows, c.after);
  }
}

// After every save and delete the rows the model hands to the keyword list, applied to the
// rows shown before, equal a full reading of the file.
TEST(ThesaurusModel, RowsAfterEachChangeEqualAFullReload) {
  const std::wstring folder = Folder();
  const std::string crlf =
      "; 注释\r\n[一]\r\n回答=1\r\n[]\r\n回答=空\r\n[ 空格 ]\r\n回答=s\r\n[重复]\r\n回答=a\r\n[二]\r\n回答=2\r\n[重复]\r\n"
      "回答=b\r\n [不是行]\r\n[三] \r\n回答=3";
  std::string lf = crlf;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  // A CR alone in a comment: the rows are then read from the whole text, not part by part.
  std::string loneCr = crlf;
  loneCr.replace(loneCr.find("注释"), 4, "注\r释");
  // A file large enough to be held in a snapshot rather than in memory.
  const std::string large = "; " + std::string(tk::kSnapshotFromBytes, 'x') + "\r\n" + crlf;
  struct Step {
    const char* what;
    bool save;
    std::string keyword;
    Texts replies;
  } steps[] = {
      {"replace", true, "一", {"新"}},
      {"add", true, "新词", {"甲", "乙"}},
      {"add two lines", true, "你好\r\n在吗", {"您好"}},
      {"replace matched by case", true, "新词", {"x"}},
      {"delete a duplicated keyword", false, "重复", {}},
      {"delete the first", false, "一", {}},
      {"delete an escaped keyword", false, "你好\\n在吗", {}},
      {"delete the empty row", false, "", {}},
      {"delete the last", false, "新词", {}},
      {"add after a file without final line end", true, "末", {"z"}},
      {"delete a missing entry", false, "没有", {}},
  };
  int n = 0;
  const std::string* const originals[] = {&crlf, &lf, &loneCr, &large};
  for (const std::string* each : originals) {
    const std::string& original = *each;
    const std::wstring path = folder + L"\\Thesaurus" + std::to_wstring(n++) + L".db";
    ASSERT_TRUE(tk::WriteWholeFile(path, original));
    app::Thesaurus model;
    model.Load(path);
    if (each == &large) {
      WIN32_FIND_DATAW found;
      const std::wstring mine = L"snapshot-" + std::to_wstring(GetCurrentProcessId()) + L"-*.tmp";
      HANDLE snapshot = FindFirstFileW((tk::SnapshotFolder() + mine).c_str(), &found);
      EXPECT_NE(snapshot, INVALID_HANDLE_VALUE) << "the large file is not in a snapshot";
      if (snapshot != INVALID_HANDLE_VALUE) FindClose(snapshot);
    }
    Texts shown = app::CopyRows(model.Keywords());
    ASSERT_EQ(shown, app::ReadKeywordList(path));
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      // A copy taken before the change keeps its own rows, and so does the model it moves into.
      app::Thesaurus copy = model;
      const Texts shownBefore = shown;
      app::RowChange change;
      tk::SaveResult result = s.save ? model.SaveEntry(s.keyword, s.replies, &change) : model.DeleteEntry(s.keyword, &change);
      ASSERT_TRUE(result);
      EXPECT_EQ(app::CopyRows(copy.Keywords()), shownBefore);
      app::Thesaurus moved = std::move(copy);
      copy = model;
      EXPECT_EQ(app::CopyRows(moved.Keywords()), shownBefore);
      app::ApplyRowChange(shown, change);
      EXPECT_EQ(shown, app::ReadKeywordList(path));
      EXPECT_EQ(app::CopyRows(model.Keywords()), shown);
      app::Thesaurus fresh;
      fresh.Load(path);
      for (const std::string& k : shown) EXPECT_EQ(model.ReplyValue(k), fresh.ReplyValue(k)) << k;
      if (s.save) {
        EXPECT_EQ(model.Replies(app::EscapeKeyword(s.keyword)), s.replies);
      }
    }
  }
}

TEST(ThesaurusModel, AFailedReplaceLeavesTheOldFileWholeAndTheModelAsItWas) {
  const std::wstring folder = Folder();
  const std::wstring path = folder + L"\\Thesaurus.db";
  const std::string original = "[k]\r\n回答=old\r\n[j]\r\n回答=j\r\n";
  ASSERT_TRUE(tk::WriteWholeFile(path, original));
  app::Thesaurus model;
  model.Load(path);
  model.SetReplaceStep(FailingReplace);

  app::RowChange change;
  tk::SaveResult saved = model.SaveEntry("k", {"new"}, &change);
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.failure, tk::SaveFailure::Replace);
  EXPECT_FALSE(model.SaveEntry("added", {"x"}, &change));
  EXPECT_FALSE(model.DeleteEntry("j", &change));
  EXPECT_EQ(tk::ReadWholeFile(path), original);
  EXPECT_EQ(GetFileAttributesW(tk::TemporaryBeside(path).c_str()), INVALID_FILE_ATTRIBUTES) << "temporary file removed";
  EXPECT_EQ(model.ReplyValue("k"), "old");
  EXPECT_EQ(app::CopyRows(model.Keywords()), (Texts{"k", "j"}));

  model.SetReplaceStep(tk::ReplaceInOneStep);
  for (const char* lone : {"a\nb", "a\rb"}) {
    EXPECT_EQ(model.SaveEntry(lone, {"x"}, &change).failure, tk::SaveFailure::LineBreak) << "keyword";
    EXPECT_EQ(model.SaveEntry("k", {"x", lone}, &change).failure, tk::SaveFailure::LineBreak) << "reply";
  }
  EXPECT_EQ(tk::ReadWholeFile(path), original);
  ASSERT_TRUE(model.SaveEntry("k", {"new"}, &change));
  EXPECT_EQ(tk::ReadWholeFile(path), "[k]\r\n回答=new\r\n[j]\r\n回答=j\r\n");
}

// Another program (an editor, a second copy of the program) changed the file after it was
// read: a change is made on the file as it now is, so theirs stays too.
TEST(ThesaurusModel, AChangeKeepsWhatAnotherProgramWroteMeanwhile) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=old\r\n"));
  app::Thesaurus model;
  model.Load(path);
  Texts shown = app::CopyRows(model.Keywords());
  ASSERT_TRUE(tk::WriteWholeFile(path, "[外部]\r\n回答=x\r\n[k]\r\n回答=old\r\n"));
  app::RowChange change;
  ASSERT_TRUE(model.SaveEntry("k", {"new"}, &change));
  EXPECT_EQ(tk::ReadWholeFile(path), "[外部]\r\n回答=x\r\n[k]\r\n回答=new\r\n");
  app::ApplyRowChange(shown, change);
  EXPECT_EQ(shown, (Texts{"外部", "k"}));

  ASSERT_TRUE(tk::WriteWholeFile(path, "[外部]\r\n回答=x\r\n[k]\r\n回答=new\r\n[又一个]\r\n回答=y\r\n"));
  ASSERT_TRUE(model.DeleteEntry("外部", &change));
  EXPECT_EQ(tk::ReadWholeFile(path), "[k]\r\n回答=new\r\n[又一个]\r\n回答=y\r\n");
  app::ApplyRowChange(shown, change);
  EXPECT_EQ(shown, (Texts{"k", "又一个"}));
  EXPECT_EQ(model.ReplyValue("又一个"), "y");
}

// A change that keeps the size and the time (a reply changed in place, the time given back)
// is seen all the same: the next save keeps it.
TEST(ThesaurusModel, AChangeOfTheSameSizeAndTimeIsKept) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=old\r\n[j]\r\n回答=abc\r\n"));
  app::Thesaurus model;
  model.Load(path);
  const FILETIME time = e2e::WriteTime(path);
  for (const char* edit : {"[k]\r\n回答=old\r\n[j]\r\n回答=xyz\r\n", "[k]\r\n回答=old\r\n[J]\r\n回答=xyz\r\n"}) {
    SCOPED_TRACE(edit);
    ASSERT_TRUE(tk::WriteWholeFile(path, edit));
    ASSERT_TRUE(e2e::SetWriteTime(path, time));
    ASSERT_TRUE(model.SaveEntry("k", {"new"}, nullptr));
    EXPECT_EQ(tk::ReadWholeFile(path), std::string(edit).replace(10, 3, "new"));
    EXPECT_EQ(model.ReplyValue("j"), "xyz");
    ASSERT_TRUE(model.SaveEntry("k", {"old"}, nullptr));
  }
}

// A delete after a backup compares the backup's copy with the model instead of reading the
// file again: what another program changed before the backup (same size, same time) is kept,
// and the copy is the file as it was.
TEST(ThesaurusModel, ADeleteAfterTheBackupKeepsAnotherProgramsChange) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=old\r\n[j]\r\n回答=abc\r\n"));
  app::Thesaurus model;
  model.Load(path);
  Texts shown = app::CopyRows(model.Keywords());
  const FILETIME time = e2e::WriteTime(path);
  const std::string changed = "[k]\r\n回答=old\r\n[J]\r\n回答=xyz\r\n";
  ASSERT_TRUE(tk::WriteWholeFile(path, changed));
  ASSERT_TRUE(e2e::SetWriteTime(path, time));
  std::optional<std::string> copied;
  ASSERT_TRUE(app::BackUpThesaurus(path, nullptr, &copied));
  ASSERT_TRUE(copied);
  EXPECT_EQ(*copied, changed);
  app::RowChange change;
  ASSERT_TRUE(model.DeleteEntry("k", &change, &*copied));
  EXPECT_EQ(tk::ReadWholeFile(path), "[J]\r\n回答=xyz\r\n");
  app::ApplyRowChange(shown, change);
  EXPECT_EQ(shown, (Texts{"J"}));

  // Unchanged since: the copy is the model, and the delete writes what the model holds.
  ASSERT_TRUE(app::BackUpThesaurus(path, nullptr, &copied));
  ASSERT_TRUE(model.DeleteEntry("j", &change, &*copied));
  EXPECT_EQ(tk::ReadWholeFile(path), "");
  // No file: nothing is copied.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  copied.reset();
  EXPECT_TRUE(app::BackUpThesaurus(path, nullptr, &copied));
  EXPECT_FALSE(copied);
}

// The main window's delete: the rows without the entry are shown while the backup (on another
// thread, of the file as it still is) and the save run; whatever then happens, the rows shown
// followed by the change are the file's, and nothing is written without a backup.
TEST(ThesaurusModel, ADeleteShownMeanwhileIsBackedUpFirstAndGoesBackOnFailure) {
  const std::string original = "[k]\r\n回答=old\r\n[j]\r\n回答=abc\r\n";
  const std::string theirs = "[k]\r\n回答=old\r\n[J]\r\n回答=xyz\r\n";  // same size, time given back
  enum class Before { Nothing, TheirChange, Gone, ReadOnly };
  enum class Backup { Made, Fails, Throws };
  struct Case {
    const char* what;
    Before before;
    Backup backup;
    tk::SaveFailure failure;
    std::optional<std::string> after;  // the file then (none: no file)
  } cases[] = {
      {"deleted", Before::Nothing, Backup::Made, tk::SaveFailure::None, "[j]\r\n回答=abc\r\n"},
      {"no backup", Before::Nothing, Backup::Fails, tk::SaveFailure::BackUp, original},
      {"a backup that throws", Before::Nothing, Backup::Throws, tk::SaveFailure::BackUp, original},
      {"another program's change", Before::TheirChange, Backup::Made, tk::SaveFailure::None, "[J]\r\n回答=xyz\r\n"},
      {"the file gone", Before::Gone, Backup::Made, tk::SaveFailure::None, std::nullopt},
      {"a read-only file", Before::ReadOnly, Backup::Made, tk::SaveFailure::ReadOnly, original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = Folder() + L"\\Thesaurus.db";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(tk::WriteWholeFile(path, original));
    app::Thesaurus model;
    model.Load(path);
    const FILETIME time = e2e::WriteTime(path);
    std::string onDisk = original;
    if (c.before == Before::TheirChange) {
      ASSERT_TRUE(tk::WriteWholeFile(path, theirs));
      ASSERT_TRUE(e2e::SetWriteTime(path, time));
      onDisk = theirs;
    }
    if (c.before == Before::Gone) {
      ASSERT_TRUE(DeleteFileW(path.c_str()));
    } else if (c.before == Before::ReadOnly) {
      ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }

    const DWORD caller = GetCurrentThreadId();
    DWORD backupThread = 0;
    std::string fileAtBackup;
    const app::Thesaurus::BackUp backUp = [&](std::optional<std::string>* copied) {
      backupThread = GetCurrentThreadId();
      fileAtBackup = tk::ReadWholeFile(path);
      if (c.backup == Backup::Throws) throw std::runtime_error("no memory");
      return c.backup == Backup::Made && app::BackUpThesaurus(path, nullptr, copied);
    };
    Texts shown = app::CopyRows(model.Keywords());
    bool showed = false;
    app::RowChange change;
    const tk::SaveResult deleted = model.DeleteEntry("k", &change, backUp, [&](const app::RowChange& expected) {
      showed = true;
      app::ApplyRowChange(shown, expected);
      EXPECT_EQ(shown, Texts{"j"}) << "the rows without the entry";
    });
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(showed);
    EXPECT_EQ(deleted.failure, c.failure);
    EXPECT_NE(backupThread, caller) << "the backup runs beside the window";
    EXPECT_EQ(fileAtBackup, c.before == Before::Gone ? "" : onDisk) << "backed up before anything changed";
    const bool present = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(present ? std::optional<std::string>(tk::ReadWholeFile(path)) : std::nullopt, c.after);
    EXPECT_EQ(GetFileAttributesW(tk::TemporaryBeside(path).c_str()), INVALID_FILE_ATTRIBUTES) << "temporary file removed";
    app::ApplyRowChange(shown, change);
    EXPECT_EQ(shown, app::KeywordsOfBytes(c.after.value_or(""))) << "the rows shown are the file's";
    EXPECT_EQ(app::CopyRows(model.Keywords()), shown);
    const std::vector<std::wstring> backups = app::ListBackups(path);
    if (c.backup != Backup::Made || c.before == Before::Gone) {
      EXPECT_TRUE(backups.empty());
    } else {
      ASSERT_EQ(backups.size(), 1u);
      EXPECT_EQ(tk::ReadWholeFile(backups[0]), onDisk);
    }
  }
}

// [a], [A], [a]: a delete takes the first, as the profile functions do; the next one of the
// name then answers, and the rows are those of a full reading.
TEST(ThesaurusModel, DeleteTakesTheFirstOfDuplicateEntries) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  ASSERT_TRUE(tk::WriteWholeFile(path, "[a]\r\n回答=1\r\n[b]\r\n回答=b\r\n[A]\r\n回答=2\r\n[a]\r\n回答=3\r\n"));
  app::Thesaurus model;
  model.Load(path);
  Texts shown = app::CopyRows(model.Keywords());
  for (const char* expected : {"2", "3", ""}) {
    app::RowChange change;
    ASSERT_TRUE(model.DeleteEntry("a", &change));
    app::ApplyRowChange(shown, change);
    EXPECT_EQ(shown, app::KeywordsOfBytes(tk::ReadWholeFile(path)));
    EXPECT_EQ(model.ReplyValue("a"), expected);
  }
  EXPECT_EQ(tk::ReadWholeFile(path), "[b]\r\n回答=b\r\n");
}

// A byte-order mark before a code page 936 file hides no entry, and stays.
TEST(ThesaurusModel, AByteOrderMarkBeforeCodePage936IsSteppedOver) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  ASSERT_TRUE(tk::WriteWholeFile(path, "\xEF\xBB\xBF[你好]\r\n回答=您好\r\n[b]\r\n回答=2\r\n"));
  app::Thesaurus model;
  model.Load(path);
  EXPECT_EQ(app::CopyRows(model.Keywords()), (Texts{"你好", "b"}));
  EXPECT_EQ(model.ReplyValue("你好"), "您好");
  EXPECT_FALSE(model.ForeignEncoding());
  ASSERT_TRUE(model.SaveEntry("你好", {"早"}, nullptr));
  EXPECT_EQ(tk::ReadWholeFile(path), "\xEF\xBB\xBF[你好]\r\n回答=早\r\n[b]\r\n回答=2\r\n");
  EXPECT_EQ(app::ReadKeywordList(path), (Texts{"你好", "b"}));
}

// UTF-8 is shown as written and never mixed with code page 936: changes are refused, also
// when another program turns the file into UTF-8 after it was read.
TEST(ThesaurusModel, AUtf8ThesaurusIsOnlyRead) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  const std::string utf8 = "\xEF\xBB\xBF[\xE4\xBD\xA0\xE5\xA5\xBD]\r\n\xE5\x9B\x9E\xE7\xAD\x94=\xE6\x82\xA8\xE5\xA5\xBD\r\n";
  ASSERT_TRUE(tk::WriteWholeFile(path, utf8));
  app::Thesaurus model;
  model.Load(path);
  EXPECT_TRUE(model.ForeignEncoding());
  EXPECT_EQ(app::CopyRows(model.Keywords()), Texts{"你好"});
  EXPECT_EQ(model.ReplyValue("你好"), "您好");
  EXPECT_EQ(model.SaveEntry("新", {"x"}, nullptr).failure, tk::SaveFailure::OtherEncoding);
  EXPECT_EQ(model.DeleteEntry("你好", nullptr).failure, tk::SaveFailure::OtherEncoding);
  EXPECT_EQ(tk::ReadWholeFile(path), utf8);

  ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=1\r\n"));
  model.Load(path);
  EXPECT_FALSE(model.ForeignEncoding());
  ASSERT_TRUE(tk::WriteWholeFile(path, utf8));
  app::RowChange change;
  EXPECT_EQ(model.SaveEntry("k", {"2"}, &change).failure, tk::SaveFailure::OtherEncoding);
  EXPECT_EQ(tk::ReadWholeFile(path), utf8);
  EXPECT_EQ(app::CopyRows(model.Keywords()), Texts{"你好"});
}

TEST(ThesaurusModel, AThesaurusThatCannotBeReadIsNeverSavedOver) {
  const std::wstring path = Folder() + L"\\Thesaurus.db";
  const std::string original = "[k]\r\n回答=old\r\n";
  ASSERT_TRUE(tk::WriteWholeFile(path, original));
  HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  app::Thesaurus model;
  model.Load(path);
  EXPECT_TRUE(model.Keywords().empty());
  EXPECT_EQ(model.SaveEntry("新", {"x"}, nullptr).failure, tk::SaveFailure::Unreadable);
  EXPECT_EQ(model.DeleteEntry("k", nullptr).failure, tk::SaveFailure::Unreadable);
  CloseHandle(exclusive);
  EXPECT_EQ(tk::ReadWholeFile(path), original);
  // Readable again: the change is made on the whole file, never on what could not be read.
  app::RowChange change;
  ASSERT_TRUE(model.SaveEntry("新", {"x"}, &change));
  EXPECT_EQ(tk::ReadWholeFile(path), original + "[新]\r\n回答=x\r\n");
  EXPECT_EQ(app::CopyRows(model.Keywords()), (Texts{"k", "新"}));
}

TEST(ThesaurusModel, LongEntriesSurviveByteForByte) {
  const std::wstring folder = Folder();
  const std::wstring path = folder + L"\\Thesaurus.db";
  // 12,000 short replies making one line of 144,003 bytes.
  Texts replies;
  for (int i = 0; i < 12000; ++i) replies.push_back(std::string(9, static_cast<char>('a' + i % 26)));
  replies.back() += std::string(144003 - app::JoinReplies(replies).size(), 'z');
  ASSERT_EQ(app::JoinReplies(replies).size(), 144003u);
  const std::string before = "[前]\r\n回答=1\r\n", after = "[后]\r\n回答=2\r\n";
  ASSERT_TRUE(tk::WriteWholeFile(path, before + "[长]\r\n回答=短\r\n" + after));

  app::Thesaurus model;
  model.Load(path);
  ASSERT_TRUE(model.SaveEntry("长", replies, nullptr));
  EXPECT_EQ(tk::ReadWholeFile(path), before + "[长]\r\n回答=" + app::JoinReplies(replies) + "\r\n" + after);
  replies.push_back("再加一条");
  ASSERT_TRUE(model.SaveEntry("长", replies, nullptr));
  app::Thesaurus fresh;
  fresh.Load(path);
  EXPECT_EQ(fresh.Replies("长"), replies);
  app::LoadedThesaurus().Load(path);
  EXPECT_EQ(app::ReplyText("长", 11999), replies[11999]);
  EXPECT_EQ(app::ReplyText("长", 12000), "再加一条");
  EXPECT_EQ(app::ReplyText("长", 12001), "");
}

TEST(Backups, AppearBesideTheThesaurusAndRotateAtTwenty) {
  const std::wstring folder = Folder();
  const std::wstring path = folder + L"\\Thesaurus.db";
  EXPECT_TRUE(app::BackUpThesaurus(path)) << "no thesaurus: nothing to copy";
  EXPECT_TRUE(app::ListBackups(path).empty());
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=" + std::to_string(i) + "\r\n"));
    ASSERT_TRUE(app::BackUpThesaurus(path));
  }
  std::vector<std::wstring> backups = app::ListBackups(path);
  ASSERT_EQ(backups.size(), app::kBackupsKept);
  EXPECT_EQ(app::BackupFolder(path), folder + L"\\backup");
  for (size_t i = 0; i < backups.size(); ++i) {
    EXPECT_EQ(backups[i].rfind(folder + L"\\backup\\Thesaurus-", 0), 0u) << backups[i];
    EXPECT_EQ(tk::ReadWholeFile(backups[i]), "[k]\r\n回答=" + std::to_string(i + 5) + "\r\n") << "oldest first";
  }
}

namespace {

// Only our own names count and rotate; what a process that ended mid-way left goes at the
// next start, and nothing else does.
TEST(Backups, OnlyOurNamesCountAndLeftoversGo) {
  const std::wstring folder = Folder();
  const std::wstring path = folder + L"\\Thesaurus.db";
  const std::wstring backups = folder + L"\\backup";
  CreateDirectoryW(backups.c_str(), nullptr);
  const std::vector<std::wstring> users = {L"Thesaurus-old.db", L"Thesaurus-2020.db",
                                          L"Thesaurus-00000000-000000-000.db.bak", L"Thesaurus-old.db.saving",
                                          L"notes.saving"};
  for (const std::wstring& name : users) ASSERT_TRUE(tk::WriteWholeFile(backups + L"\\" + name, "mine"));
  // Left by a process that ended while a backup was written: a cut copy under the temporary name.
  ASSERT_TRUE(tk::WriteWholeFile(backups + L"\\Thesaurus-20200101-120000-000.db.saving", "[k]\r\n回"));
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(tk::WriteWholeFile(path, "[k]\r\n回答=" + std::to_string(i) + "\r\n"));
    ASSERT_TRUE(app::BackUpThesaurus(path));
  }
  std::vector<std::wstring> listed = app::ListBackups(path);
  ASSERT_EQ(listed.size(), app::kBackupsKept);
  EXPECT_EQ(tk::ReadWholeFile(listed.front()), "[k]\r\n回答=5\r\n");
  for (const std::wstring& name : users) EXPECT_EQ(tk::ReadWholeFile(backups + L"\\" + name), "mine") << name;

  // A backup that cannot be read is none: it holds no place among the twenty.
  HANDLE held = CreateFileW(listed.back().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(app::ListBackups(path).size(), app::kBackupsKept - 1);
  CloseHandle(held);

  ASSERT_TRUE(tk::WriteWholeFile(path + L".saving", "[k]\r\n"));
  const std::wstring working = folder + L"\\Thesaurus.ini";
  ASSERT_TRUE(tk::WriteWholeFile(working, "[k]\r\n"));
  app::RemoveLeftovers(path, working);
  EXPECT_EQ(GetFileAttributesW((path + L".saving").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(working.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((backups + L"\\Thesaurus-20200101-120000-000.db.saving").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(tk::ReadWholeFile(path), "[k]\r\n回答=24\r\n");
  for (const std::wstring& name : users) EXPECT_EQ(tk::ReadWholeFile(backups + L"\\" + name), "mine") << name;
  EXPECT_EQ(app::ListBackups(path), listed);
  DeleteFilesIn(backups);
}

}  // namespace
