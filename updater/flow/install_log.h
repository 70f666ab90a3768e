#pragma once
// Moving staged entries into the target folder, with a log of every change made there so that
// a failure can take it back.
#include <string>
#include <vector>

#include "toolkit/base/handle.h"
#include "updater/flow/staging.h"

namespace updater {

struct PlannedEntry {
  std::wstring relative;  // path inside the target, "\" separated
  bool folder = false;
  tk::FileHandle open;    // the staged file, kept open so that it can be renamed through it
};

// Every change made in the target folder, so that a failure can take it back.
class InstallLog {
public:
  enum Kind { CreatedFolder, MovedAside, MovedAsideReadOnly, MovedFolderAside, Placed };
  void Add(Kind kind, const std::wstring& path, const std::wstring& other) { steps_.push_back({kind, path, other}); }
  void Undo() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      switch (it->kind) {
        case CreatedFolder: RemoveDirectoryW(it->path.c_str()); break;
        case MovedAside:
        case MovedAsideReadOnly:
        case MovedFolderAside: MoveFileW(it->other.c_str(), it->path.c_str()); break;
        case Placed: MoveFileW(it->path.c_str(), it->other.c_str()); break;
      }
    }
    steps_.clear();
  }
  // Whether any file or folder of the target was put aside (into the staging folder).
  bool ReplacedAny() const {
    for (const Step& s : steps_)
      if (s.kind == MovedAside || s.kind == MovedAsideReadOnly || s.kind == MovedFolderAside) return true;
    return false;
  }

private:
  struct Step {
    Kind kind;
    std::wstring path, other;
  };
  std::vector<Step> steps_;
};

// A folder the target lacks is moved there whole with everything staged in it, and so is a
// folder whose every entry the package holds, swapped with the target's (which goes aside);
// files in other folders the target has are moved one by one, and the files they replace put
// aside. On a failure everything is taken back and `why` says what failed. `replaced` tells
// whether the staging folder now holds what was replaced.
bool MoveIntoPlace(std::vector<PlannedEntry>& plan, const std::wstring& prefix, StagingFolder& staging,
                   std::string* why, bool* replaced);

}  // namespace updater
