#include "toolkit/base/held_bytes.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"

namespace tk {
namespace {

// The view of a snapshot: unmapped first, then the file closed, which deletes it.
struct SnapshotView {
  const void* base = nullptr;
  FileHandle file;
  ~SnapshotView() {
    if (base) UnmapViewOfFile(base);
  }
};

// Removes the snapshots processes that have ended left behind (one that crashed, or on a
// system that kept a mapped file at its close). A running program's own are open without
// leave to delete them, so they stay.
void RemoveLeftSnapshots(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW((folder + L"snapshot-*.tmp").c_str(), &found));
  if (!find) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(find.get(), &found));
}

// A new snapshot file, open for writing and reading, deleted when it is closed.
FileHandle NewSnapshotFile() {
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) return FileHandle();
  static std::atomic<unsigned> made{0};
  // Made once per process: the sweep runs before this process has any snapshot of its own.
  if (made.load() == 0) {
    CreateDirectoryW(folder.c_str(), nullptr);
    RemoveLeftSnapshots(folder);
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = folder + L"snapshot-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(made.fetch_add(1) + 1) + L".tmp";
    FileHandle file(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return file;
    // A name an ended process of the same id left (and that is still there): the next one.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return FileHandle();
}

// Copies `size` bytes from where `source` stands into a new snapshot and maps it. Null when
// the snapshot could not be made; `sourceFailed` then says whether the source's read failed.
std::shared_ptr<SnapshotView> CopyIntoSnapshot(HANDLE source, size_t size, bool* sourceFailed) {
  *sourceFailed = false;
  FileHandle snapshot = NewSnapshotFile();
  if (!snapshot) return nullptr;
  std::vector<char> buffer(std::min<size_t>(size, 1u << 20));
  for (size_t total = 0; total < size;) {
    const size_t chunk = std::min(size - total, buffer.size());
    if (!ReadExactly(source, buffer.data(), chunk)) {
      *sourceFailed = true;
      return nullptr;
    }
    DWORD written = 0;
    if (!WriteFile(snapshot.get(), buffer.data(), static_cast<DWORD>(chunk), &written, nullptr) || written != chunk)
      return nullptr;  // a full disk: the bytes go into memory instead
    total += chunk;
  }
  Handle mapping(CreateFileMappingW(snapshot.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return nullptr;
  auto view = std::make_shared<SnapshotView>();
  view->base = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
  if (!view->base) return nullptr;
  view->file = std::move(snapshot);
  return view;
}

}  // namespace

HeldBytes::HeldBytes(std::string bytes) {
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  view_ = *owned;
  owner_ = std::move(owned);
}

std::wstring SnapshotFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(temp, length) + L"Repliqo\\";
}

bool ReadExistingFileHeld(const std::wstring& path, HeldBytes* bytes, size_t snapshotFrom) {
  *bytes = HeldBytes();
  FileHandle file;
  size_t length = 0;
  switch (OpenToReadWhole(path, &file, &length)) {
    case OpenedToRead::Missing: return true;
    case OpenedToRead::Unreadable: return false;
    case OpenedToRead::Open: break;
  }
  if (length >= snapshotFrom && length > 0) {
    bool sourceFailed = false;
    if (std::shared_ptr<SnapshotView> view = CopyIntoSnapshot(file.get(), length, &sourceFailed)) {
      bytes->view_ = std::string_view(static_cast<const char*>(view->base), length);
      bytes->owner_ = std::move(view);
      bytes->inSnapshot_ = true;
      return true;
    }
    if (sourceFailed) return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return false;
  }
  std::string read(length, '\0');
  if (!ReadExactly(file.get(), read.data(), length)) return false;
  *bytes = HeldBytes(std::move(read));
  return true;
}

}  // namespace tk
