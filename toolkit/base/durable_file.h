#pragma once
// Saving a whole file so that a failure or a crash at any moment leaves either the old or the
// new file whole (paths UTF-16, contents bytes): the bytes go to a temporary file beside it, are flushed to disk, and the
// temporary file then takes the file's place in one step.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// Why a save failed (with the system's error code in `error`).
enum class SaveFailure {
  None, BlankPath, Unreadable, ReadOnly, Locked, WriteTemporary, Replace,
  LineBreak,     // a name or value that holds a line break would break the file's lines
  OtherEncoding,  // the file is in another encoding than the one the bytes would be written in
  BackUp          // the copy that had to be made before the file changed could not be made
};

struct SaveResult {
  SaveFailure failure = SaveFailure::None;
  DWORD error = 0;
  explicit operator bool() const { return failure == SaveFailure::None; }
};

// The step that puts the written temporary file in the target's place; replaceable so that a
// test can make it fail between writing and replacing.
using ReplaceStep = bool (*)(const std::wstring& temporary, const std::wstring& target);
bool ReplaceInOneStep(const std::wstring& temporary, const std::wstring& target);

// Whether a save of `path` may begin: SaveFailure::ReadOnly for a read-only file (or a
// folder), Locked for one that another program holds open against writing, None otherwise
// (a missing file included).
SaveResult CheckWritable(const std::wstring& path);

// The name of the temporary file a save of `path` writes.
std::wstring TemporaryBeside(const std::wstring& path);

// Saves the bytes as the whole file `path`. A read-only file, and one that another program
// holds open against writing, are refused before anything is written. On any failure the file is as it was and the temporary file is gone.
SaveResult SaveFileAtomically(const std::wstring& path, const std::string& bytes,
                              ReplaceStep replace = ReplaceInOneStep);
// The same for a file given as consecutive pieces.
SaveResult SaveFileAtomically(const std::wstring& path, const std::vector<std::string_view>& pieces,
                              ReplaceStep replace = ReplaceInOneStep);

// Saves the pieces as the whole file `path` as above, and asks `unchanged` on a worker thread
// while the temporary file is written and flushed (it may read `path`, and must touch nothing
// the calling thread changes meanwhile). The file is replaced only when it answers true; when
// it answers false, *stale is set, nothing is replaced, the temporary file is gone and the
// result is to be ignored: the caller decides again on what is now on disk.
SaveResult SaveFileAtomicallyIfUnchanged(const std::wstring& path, const std::vector<std::string_view>& pieces,
                                         const std::function<bool()>& unchanged, bool* stale,
                                         ReplaceStep replace = ReplaceInOneStep);

// A save's steps run on a worker while the calling thread goes on: SaveFileAtomicallyIfUnchanged
// and what must come before the file is replaced (a backup), answering as it does. Finish waits
// for their outcome; what they read must stay as it is until then.
class BackgroundSave {
public:
  using Steps = std::function<SaveResult(bool* stale)>;
  explicit BackgroundSave(Steps steps);
  ~BackgroundSave();
  BackgroundSave(const BackgroundSave&) = delete;
  BackgroundSave& operator=(const BackgroundSave&) = delete;
  // As SaveFileAtomicallyIfUnchanged answers; a save that could not run counts as stale.
  SaveResult Finish(bool* stale);

private:
  struct Job;
  std::unique_ptr<Job> job_;
};

// Creates or replaces the file with the bytes and flushes it to disk; the system's error
// code of the step that failed, or ERROR_SUCCESS.
DWORD WriteFileDurably(const std::wstring& path, const std::string& bytes);
DWORD WriteFileDurably(const std::wstring& path, const std::vector<std::string_view>& pieces);

}  // namespace tk
