#pragma once
// The installation's journal on disk: every move the updater makes in the program folder is
// written to "install.log" in its staging folder before it is made, so that a process end at
// any moment is finished or taken back at the next start and no file goes missing. The
// updater keeps the journal open while it works; a journal that can be opened alone belongs
// to an installation that has ended.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/base/handle.h"

namespace tk {

inline constexpr wchar_t kJournalName[] = L"install.log";

class InstallJournal {
public:
  enum Kind : char {
    CreatedFolder = 'F',       // path: a folder the installation made
    MovedAside = 'A',          // path moved to other (the staging folder)
    MovedFolderAside = 'D',    // the same for a folder
    Placed = 'P',              // other (staged) moved to path
  };
  struct Step {
    Kind kind;
    std::wstring path, other;
  };

  // Creates the journal in `stagingFolder` ("\\?\" form); false when it cannot be written.
  bool Open(const std::wstring& stagingFolder);
  bool ok() const { return static_cast<bool>(file_); }
  // Records a step before it is taken; false when the record could not be written (the step
  // must then not be taken).
  bool Intend(Kind kind, const std::wstring& path, const std::wstring& other);
  // Every move is made: from here on the installation counts as done at the next start.
  bool Commit();
  // The new release is being taken back: from here on the next start takes it back too.
  bool BeginRollback();
  const std::vector<Step>& steps() const { return steps_; }
  // Takes back every recorded step, newest first, as far as it was made.
  void Undo();
  // Lets go of the journal, which stays for the next start to settle.
  void Close() { file_.reset(); }
  // Lets go of the journal and deletes it in the same step: nobody can open it in between and
  // act on steps its owner has already taken back or finished.
  void Discard();

private:
  bool Write(const std::string& line);
  FileHandle file_;
  std::vector<Step> steps_;
};

// Takes one recorded step back: only when it was made and nothing stands in the way, so that
// taking back a step that never happened (or happened only half) changes nothing.
void UndoStep(const InstallJournal::Step& step);

// What the next start does with a staging folder ("\\?\" form): nothing while an updater
// still holds its journal (false); otherwise finishes an installation whose journal says it
// committed, takes back one that did not, and removes the folder (true).
bool SettleStagingFolder(const std::wstring& stagingFolder);

}  // namespace tk
