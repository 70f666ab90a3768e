#pragma once
// Bytes that nothing changes once taken, shared by every holder (copies share them; the last
// holder lets them go). They live in the process's own memory, or, for a file's bytes read
// with ReadExistingFileHeld, in a read-only view of a snapshot of the file: a temporary file
// of the program's own that the system pages in from disk as it is read and may drop again,
// so that a large thesaurus does not sit in the program's private memory. The snapshot is a
// copy, not the file itself: the file stays free for any program to replace or edit (a view
// of the file itself would change under its readers when another program wrote it, and
// Windows refuses to replace a file that is mapped).
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace tk {

class HeldBytes {
public:
  HeldBytes() = default;
  // The bytes in the process's own memory.
  explicit HeldBytes(std::string bytes);

  std::string_view View() const { return view_; }
  const char* data() const { return view_.data(); }
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  // Whether the bytes are in a snapshot rather than in the process's own memory.
  bool InSnapshot() const { return inSnapshot_; }

private:
  friend bool ReadExistingFileHeld(const std::wstring& path, HeldBytes* bytes, size_t snapshotFrom);
  std::shared_ptr<const void> owner_;
  std::string_view view_;
  bool inSnapshot_ = false;
};

// Files from this size on are held in a snapshot: below it, the snapshot's own file costs
// more than the bytes it keeps out of memory.
inline constexpr size_t kSnapshotFromBytes = 1u << 20;

// Reads the file as ReadExistingFile does (true and no bytes for a missing file, false for
// one that exists but cannot be read). From `snapshotFrom` bytes on, the bytes are copied into
// a snapshot in the user's temporary folder ("Repliqo" there), deleted once no holder is left;
// when no snapshot can be made (no temporary folder, a full or unwritable disk) they are read
// into memory instead. Snapshots that ended processes left there are removed on the way.
bool ReadExistingFileHeld(const std::wstring& path, HeldBytes* bytes, size_t snapshotFrom = kSnapshotFromBytes);

// The folder of the snapshots ("<temporary folder>\Repliqo\"), empty when the system names none.
std::wstring SnapshotFolder();

}  // namespace tk
