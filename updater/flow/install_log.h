#pragma once
// Moving staged entries into the target folder, with a log of every change made there so that
// a failure can take it back.
#include <string>
#include <vector>

#include "protocol/install_journal.h"
#include "toolkit/base/handle.h"
#include "updater/flow/staging.h"

namespace updater {

struct PlannedEntry {
  std::wstring relative;  // path inside the target, "\" separated
  bool folder = false;
  tk::FileHandle open;    // the staged file, kept open so that it can be renamed through it
};

// Every change made in the target folder, written to the staging folder's journal before it
// is made (tk::InstallJournal), so that a failure now, or a process end at any moment, can
// take it back.
class InstallLog {
public:
  using Kind = tk::InstallJournal::Kind;
  explicit InstallLog(tk::InstallJournal& journal) : journal_(journal) {}
  // Records the step before it is taken; false when that failed (the step must not be taken).
  bool Intend(Kind kind, const std::wstring& path, const std::wstring& other) {
    if (!journal_.Intend(kind, path, other)) return false;
    replacedAny_ = replacedAny_ || kind == Kind::MovedAside || kind == Kind::MovedFolderAside;
    return true;
  }
  // Counts a move that was made (for the test hook that stops the process after the N-th).
  void Moved();
  void Undo() { journal_.Undo(); }
  // Whether any file or folder of the target was put aside (into the staging folder).
  bool ReplacedAny() const { return replacedAny_; }

private:
  tk::InstallJournal& journal_;
  bool replacedAny_ = false;
};

// Tests only: called with the number of moves made so far after each move into or out of the
// target folder, so that a test can end the process at any of them.
void SetMoveHook(void (*hook)(size_t moves));

// How the planned entries reach the target. A folder the target lacks is moved there whole
// with everything staged in it, and so is a folder whose every entry the package holds,
// swapped with the target's (which goes aside); files in other folders the target has are
// moved one by one, and the files they replace put aside.
struct MoveLayout {
  std::vector<std::wstring> roots;  // by plan index: the outermost folder going whole, or empty
  std::vector<bool> swapped;        // by plan index: that folder is swapped with the target's
  // Whether the staged file of plan entry `i` moves by itself (and is worth keeping open).
  bool Alone(size_t i) const { return roots[i].empty(); }
};
MoveLayout LayOutMoves(const std::vector<PlannedEntry>& plan, const std::wstring& prefix);

// Makes the moves `layout` says. On a failure everything is taken back and `why` says what
// failed. `replaced` tells whether the staging folder now holds what was replaced.
bool MoveIntoPlace(std::vector<PlannedEntry>& plan, const MoveLayout& layout, const std::wstring& prefix,
                   StagingFolder& staging, std::string* why, bool* replaced);

}  // namespace updater
