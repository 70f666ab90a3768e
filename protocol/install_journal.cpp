#include "protocol/install_journal.h"

#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace tk {
namespace {

constexpr char kCommitLine[] = "COMMIT";
constexpr char kRollbackLine[] = "ROLLBACK";

std::wstring FromUtf8(const std::string& text) {
  std::wstring wide;
  ToWide(text.data(), text.size(), CP_UTF8, true, &wide);
  return wide;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool InstallJournal::Open(const std::wstring& stagingFolder) {
  // Shared for reading only: the next start's attempt to open it alone tells a live updater.
  // With delete access, so that Discard can take it away before anyone else may open it.
  file_.reset(CreateFileW((stagingFolder + L"\\" + kJournalName).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                          nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  steps_.clear();
  return ok();
}

bool InstallJournal::Write(const std::string& line) {
  if (!file_) return false;
  // Written through to the system at once: a process end after this call keeps the line.
  DWORD written = 0;
  return WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
}

bool InstallJournal::Intend(Kind kind, const std::wstring& path, const std::wstring& other) {
  if (!Write(std::string(1, static_cast<char>(kind)) + "\t" + ToUtf8(path) + "\t" + ToUtf8(other) + "\r\n"))
    return false;
  steps_.push_back({kind, path, other});
  return true;
}

bool InstallJournal::Commit() { return Write(std::string(kCommitLine) + "\r\n"); }

bool InstallJournal::BeginRollback() { return Write(std::string(kRollbackLine) + "\r\n"); }

void InstallJournal::Discard() {
  if (!file_) return;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition);
  file_.reset();
}

void InstallJournal::Undo() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) UndoStep(*it);
  steps_.clear();
}

void UndoStep(const InstallJournal::Step& s) {
  switch (s.kind) {
    case InstallJournal::CreatedFolder: RemoveDirectoryW(s.path.c_str()); break;
    case InstallJournal::MovedAside:
    case InstallJournal::MovedFolderAside:
      if (Exists(s.other) && !Exists(s.path)) MoveFileW(s.other.c_str(), s.path.c_str());
      break;
    case InstallJournal::Placed:
      if (Exists(s.path) && !Exists(s.other)) MoveFileW(s.path.c_str(), s.other.c_str());
      break;
  }
}

bool SettleStagingFolder(const std::wstring& stagingFolder) {
  const std::wstring journalPath = stagingFolder + L"\\" + kJournalName;
  if (Exists(journalPath)) {
    FileHandle journal(CreateFileW(journalPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    // An updater still at work holds it: its folder is not ours to touch.
    if (!journal && (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION)) return false;
    std::string text;
    LARGE_INTEGER size;
    if (journal && GetFileSizeEx(journal.get(), &size) && size.QuadPart > 0 && size.QuadPart < (256 << 20)) {
      text.resize(static_cast<size_t>(size.QuadPart));
      DWORD read = 0;
      if (!ReadFile(journal.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
      text.resize(read);
    }
    journal.reset();
    std::vector<InstallJournal::Step> steps;
    bool committed = false;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) break;  // a line cut short by the process end: never acted on
      std::string line = text.substr(at, end - at);
      at = end + 2;
      if (line == kCommitLine) {
        committed = true;
        continue;
      }
      if (line == kRollbackLine) {
        committed = false;
        continue;
      }
      size_t tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
      if (line.size() < 2 || tab1 != 1 || tab2 == std::string::npos) continue;
      char kind = line[0];
      if (kind != 'F' && kind != 'A' && kind != 'D' && kind != 'P') continue;
      steps.push_back({static_cast<InstallJournal::Kind>(kind), FromUtf8(line.substr(2, tab2 - 2)),
                       FromUtf8(line.substr(tab2 + 1))});
    }
    // An installation that did not get to its end is taken back, newest step first.
    if (!committed)
      for (auto it = steps.rbegin(); it != steps.rend(); ++it) UndoStep(*it);
  }
  RemoveFolderTree(stagingFolder);
  return true;
}

}  // namespace tk
