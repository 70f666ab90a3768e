/*
 * Drives another Windows program from outside through its windows: it starts the process, finds
 * its windows, reads their properties and acts on them through messages. Questions to a control
 * are sent with a time limit, while clicks, keys, close requests and menu commands are posted, so
 * success there means queued and not yet handled; a caller follows up with Settle or one of the
 * waits. The waits share one polling loop, WaitUntil. Where messages cannot answer, as with the
 * order of posted messages or a menu the system will not show across processes, Query asks a hook
 * library placed in the target's thread. App owns the process handles and Installation owns a
 * temporary copy of the program's folder.
 */
#include "tests/driver/driver.h"

#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "tests/driver/hook_protocol.h"

namespace drv {

namespace {

ULONGLONG Now() { return GetTickCount64(); }

// A kernel handle closed on scope exit.
struct ScopedHandle {
  // Owned by this object; null and INVALID_HANDLE_VALUE both count as no handle, since CreateEvent
  // fails with the first and CreateFile with the second.
  HANDLE h;
  explicit ScopedHandle(HANDLE handle) : h(handle) {}
  ~ScopedHandle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // A copy would close the same handle twice.
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  explicit operator bool() const { return h && h != INVALID_HANDLE_VALUE; }
};

// A plain SendMessage would hang the caller along with a stuck target, so the wait is bounded by
// timeoutMs. On failure *result is left as it was, and callers preset it for that case.
bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs = kTimeout) {
  DWORD_PTR value = 0;
  if (!SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_NORMAL, timeoutMs, &value)) return false;
  if (result) *result = value;
  return true;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Works from the outermost missing folder inward: for "a\b\c" it first calls itself for "a\b",
// which calls itself for "a", and then the three are created in the order a, a\b, a\b\c. The
// recursion ends at an existing folder or at a name with no backslash.
bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsFolder(folder)) return true;
  size_t cut = folder.find_last_of('\\');
  if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut))) return false;
  // Another process may create the folder between the check above and this call, so "already
  // exists" counts as success.
  return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeParentFolders(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos || MakeFolders(path.substr(0, cut));
}

// Names of the entries of a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder) {
  // The list is complete and the search closed before it is returned, so a caller may delete the
  // entries while walking it. A missing folder gives an empty list.
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return "";
  // The first call measures and the second converts. With an explicit length no terminator is
  // counted, so n is exactly the length of the result in the ANSI code page.
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
  return text;
}

bool CanAct(HWND hwnd) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  // A modal dialog disables its owner window but not the controls inside it, so such a control
  // still reports itself enabled. Looking at the root as well keeps input from reaching a window
  // the user could not use at that moment.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return !root || IsWindowEnabled(root);
}

// In client coordinates, packed as mouse messages carry them: a client area of 80 by 24 gives x 40
// and y 12.
LPARAM CentreOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// Depth first: a child is stored before its own descendants, and siblings come in Z order. The
// searches that return a first match depend on this order.
void CollectChildren(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    out.push_back(child);
    CollectChildren(child, out);
  }
}

// ---- The message hook in the program under test ----

class Hooks {
public:
  static Hooks& Instance() {
    static Hooks hooks;
    return hooks;
  }

  // Places the hook on the thread once; false when the hook library is not available.
  bool Ensure(DWORD threadId, DWORD processId) {
    // Held through the lookup, the loading and the insertion, so two threads asking at once cannot
    // hook the same thread twice.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.thread == threadId && e.process == processId) return true;
    if (!Load()) return false;
    // A hook on another process's thread has to live in a DLL, which the system then loads into
    // that process; hence the module handle beside the procedure. WH_GETMESSAGE sees messages as
    // they are taken from the queue.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc_, module_, threadId);
    if (!hook) return false;
    entries_.push_back({threadId, processId, hook});
    return true;
  }

  // Unhooks and forgets the entries of one process; its threads must be hooked anew through Ensure
  // if they are queried again.
  void Release(DWORD processId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Walks from the back, so erasing an entry moves just those already visited. With entries 0,
    // 1, 2 and a match at 1, entry 2 slides to 1 and the walk goes on at 0.
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].process != processId) continue;
      UnhookWindowsHookEx(entries_[i].hook);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

private:
  struct Entry {
    DWORD thread;
    DWORD process;
    HHOOK hook;
  };

  // Called with mutex_ held. The search is made once: after a failure tried_ makes later calls
  // return false without touching the disk, so a library that appears later is not picked up.
  bool Load() {
    if (proc_) return true;
    if (tried_) return false;
    tried_ = true;
    std::vector<std::string> candidates;
    // The configured folder is tried before the folder of the running executable, so its copy wins
    // when both have one.
    if (!TestBinDir().empty()) candidates.push_back(JoinPath(TestBinDir(), hook::kHookDll));
    char self[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string own(self, n);
    if (size_t cut = own.find_last_of('\\'); cut != std::string::npos)
      candidates.push_back(JoinPath(own.substr(0, cut), hook::kHookDll));
    for (const std::string& path : candidates) {
      module_ = LoadLibraryA(path.c_str());
      if (!module_) continue;
      proc_ = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, hook::kHookExport)));
      if (proc_) return true;
      // A library that loads but lacks the export is unloaded, and module_ is cleared so that it
      // never holds a released handle while the next candidate is tried.
      FreeLibrary(module_);
      module_ = nullptr;
    }
    return false;
  }

  // Guards the fields below; Ensure and Release take it, and Load relies on Ensure's lock.
  std::mutex mutex_;
  std::vector<Entry> entries_;
  HMODULE module_ = nullptr;
  HOOKPROC proc_ = nullptr;
  bool tried_ = false;
};

// Together with the process id it gives the event and the mapping of a query their names, so
// queries running in parallel do not share a reply.
std::atomic<DWORD> querySequence{0};

// Posts a query to the window's thread and waits for the hook's answer. A menu query copies
// the reply bytes into *reply.
bool Query(HWND hwnd, unsigned kind, DWORD timeoutMs, std::string* reply) {
  DWORD processId = 0;
  DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
  if (!threadId || !Hooks::Instance().Ensure(threadId, processId)) return false;
  // Registering the same string gives the same message number in both processes, without a
  // constant that could clash with the program's own messages.
  static const UINT message = RegisterWindowMessageA(hook::kQueryMessage);
  // Cut to 24 bits because the number shares a 32-bit value with the kind, which takes the low 8
  // bits. Kind 2 with sequence 5 is posted as 2 | 0x500 = 0x502.
  DWORD sequence = ++querySequence & 0xFFFFFF;
  DWORD self = GetCurrentProcessId();
  // Manual reset and not signalled at first. The event and the mapping must exist before the
  // message is posted, since the other side finds them by name and may answer at once.
  ScopedHandle done(CreateEventA(nullptr, TRUE, FALSE, hook::ReplyName("done", self, sequence).c_str()));
  if (!done) return false;
  ScopedHandle mapping(nullptr);
  if (reply) {
    mapping.h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, hook::kReplyBytes,
                                   hook::ReplyName("reply", self, sequence).c_str());
    if (!mapping) return false;
  }
  if (!PostMessageA(hwnd, message, kind | (sequence << 8), static_cast<LPARAM>(self))) return false;
  // The wait is cut into slices of kPollMs so that a destroyed window is noticed early instead of
  // using up the whole timeout. The deadline is checked after a slice, so even a timeout of 0
  // waits one slice.
  ULONGLONG deadline = Now() + timeoutMs;
  for (;;) {
    if (WaitForSingleObject(done.h, kPollMs) == WAIT_OBJECT_0) break;
    // A window destroyed meanwhile drops the query with it.
    if (!IsWindow(hwnd) || Now() >= deadline) return false;
  }
  if (reply) {
    void* view = MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, hook::kReplyBytes);
    if (!view) return false;
    // The mapping starts with a DWORD byte count, followed by that many bytes. A count larger than
    // the room after it is taken as 0, so the copy below stays inside the view.
    DWORD used = 0;
    std::memcpy(&used, view, sizeof used);
    if (used > hook::kReplyBytes - sizeof used) used = 0;
    reply->assign(static_cast<const char*>(view) + sizeof used, used);
    UnmapViewOfFile(view);
  }
  return true;
}

// ---- Menus ----

std::vector<MenuItem> ReadMenuDirect(HMENU menu) {
  std::vector<MenuItem> items;
  // The count is -1 for a handle that cannot be read; the loop then does not run and the result is
  // empty, the same as for a menu without items. ReadMenuBar tells the two apart beforehand.
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    hook::MenuItemRead read;
    if (!hook::ReadMenuItemAt(menu, i, read)) continue;
    const MENUITEMINFOA& info = read.info;
    const char* text = read.text;
    MenuItem item;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    if (!item.separator) item.text = text;
    item.id = info.wID;
    item.checked = (info.fState & MFS_CHECKED) != 0;
    item.disabled = (info.fState & (MFS_DISABLED | MFS_GRAYED)) != 0;
    if (info.hSubMenu) item.items = ReadMenuDirect(info.hSubMenu);
    items.push_back(std::move(item));
  }
  return items;
}

// Rebuilds the item tree from the hook's depth-first records.
bool ParseMenu(const std::string& bytes, size_t& at, DWORD depth, std::vector<MenuItem>& out) {
  // The position is shared by the recursive calls. For the depths 0, 1, 1, 0 the outer call takes
  // the first record, the inner call takes the next two into that item's list and stops at the
  // last, which the outer call then takes. A tail shorter than a record ends the parse without an
  // error.
  while (at + sizeof(hook::MenuRecord) <= bytes.size()) {
    hook::MenuRecord record;
    // Copied out because a record follows text of arbitrary length and so may lie at an unaligned
    // address.
    std::memcpy(&record, bytes.data() + at, sizeof record);
    // Belongs to a caller's level, so it is left unconsumed for that caller to read again.
    if (record.depth < depth) return true;
    if (record.depth > depth) {
      // Deeper records need a preceding item to hang on. This also rejects a jump of two levels:
      // from depth 0 to 2, the call for depth 1 begins with an empty list and fails here.
      if (out.empty()) return false;
      if (!ParseMenu(bytes, at, depth + 1, out.back().items)) return false;
      continue;
    }
    at += sizeof record;
    // Checked before the text is copied, so a reply cut off inside a text fails the parse.
    if (at + record.textLength > bytes.size()) return false;
    MenuItem item;
    item.text.assign(bytes.data() + at, record.textLength);
    at += record.textLength;
    item.id = record.id;
    item.separator = (record.type & MFT_SEPARATOR) != 0;
    item.checked = (record.state & MFS_CHECKED) != 0;
    item.disabled = (record.state & (MFS_DISABLED | MFS_GRAYED)) != 0;
    out.push_back(std::move(item));
  }
  return true;
}

}  // namespace

// ---- Environment and files --------------------------------------------------------------

std::string EnvVar(const char* name) {
  // With no buffer the call returns the size including the terminator, while the second call
  // returns the length without it. A value of four characters gives n = 5 and is then resized to
  // 4. An unset variable gives an empty string.
  DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
  if (n == 0) return "";
  std::string value(n, '\0');
  value.resize(GetEnvironmentVariableA(name, &value[0], n));
  return value;
}

std::string StageDir() { return EnvVar("REPLIQO_STAGE"); }
// May be empty; Installation then works in the current directory.
std::string WorkDir() { return EnvVar("REPLIQO_WORK"); }
std::string TestBinDir() { return EnvVar("REPLIQO_TEST_BIN"); }

// Slashes in the relative part become backslashes, and one leading separator is dropped so that
// the join has a single one: "C:\w" with "/a/b" gives "C:\w\a\b". The folder part keeps its
// slashes as given. If either part is empty, the other is returned alone.
std::string JoinPath(const std::string& folder, const std::string& relative) {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '/') c = '\\';
  if (folder.empty()) return rel;
  if (rel.empty()) return folder;
  std::string joined = folder;
  if (joined.back() != '\\') joined += '\\';
  return joined + (rel.front() == '\\' ? rel.substr(1) : rel);
}

// True for folders as well, which RemovePath uses for its final check.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFileBytes(const std::string& path) {
  // The wide sharing flags allow reading a file that the program still has open for writing, as
  // far as the program's own share mode permits. A file that cannot be opened and an empty one
  // both give an empty string; FileExists tells them apart.
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return "";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// Creates missing parent folders and replaces existing content. A write that stores fewer bytes
// than asked also counts as failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  if (!MakeParentFolders(path)) return false;
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool RemovePath(const std::string& path) {
  if (IsFolder(path)) {
    // The results of the inner calls need no check: an entry that stays makes RemoveDirectory
    // fail, and the test at the end then finds the folder still there.
    for (const std::string& name : FolderEntries(path)) RemovePath(JoinPath(path, name));
    RemoveDirectoryA(path.c_str());
  } else if (FileExists(path)) {
    // DeleteFile refuses read-only files, so the attribute is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
  // Judged by the outcome, so a path that never existed counts as removed.
  return !FileExists(path);
}

bool CopyTree(const std::string& from, const std::string& to) {
  if (!IsFolder(from)) return FileExists(from) && MakeParentFolders(to) && CopyFileA(from.c_str(), to.c_str(), FALSE);
  if (!MakeFolders(to)) return false;
  bool ok = true;
  // The copy stands before "&& ok", so it runs even after an earlier failure; one bad entry makes
  // the result false without stopping the rest. Existing target files are overwritten.
  for (const std::string& name : FolderEntries(from)) ok = CopyTree(JoinPath(from, name), JoinPath(to, name)) && ok;
  return ok;
}

// ---- Waiting ------------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs) {
  // The predicate runs at least once, even with a timeout of 0, and is tested before the deadline
  // on each round. Its own running time is not limited here, so a predicate that sends messages
  // can push the total past timeoutMs.
  ULONGLONG deadline = Now() + timeoutMs;
  for (;;) {
    if (predicate()) return true;
    if (Now() >= deadline) return false;
    Sleep(kPollMs);
  }
}

// Lets the thread behind the window work off what was posted to it before the caller looks at the
// result. timeoutMs applies to each query or round trip separately, so the whole call can take
// longer.
bool Settle(HWND anyWindowOfThread, DWORD timeoutMs) {
  // Posted messages are taken in order: once a marker posted now has been taken, so has all
  // posted before it; a second marker covers what the handlers of those posted meanwhile.
  if (Query(anyWindowOfThread, hook::kBarrier, timeoutMs, nullptr))
    return Query(anyWindowOfThread, hook::kBarrier, timeoutMs, nullptr);
  // Without the hook: sent messages overtake posted ones, so round trips with a pause
  // between them are the best approximation.
  for (int round = 0; round < 3; ++round) {
    // WM_NULL does nothing in the target; its answer just shows that the thread is handling
    // messages again.
    if (!Send(anyWindowOfThread, WM_NULL, 0, 0, nullptr, timeoutMs)) return false;
    Sleep(kPollMs);
  }
  return true;
}

// ---- Installation -------------------------------------------------------------------------

Installation::Installation(const std::string& source) {
  // Shared by the instances in this process, so a later installation does not start again at names
  // already used.
  static std::atomic<int> counter{0};
  std::string base = WorkDir();
  if (base.empty()) {
    char current[MAX_PATH] = "";
    base.assign(current, GetCurrentDirectoryA(MAX_PATH, current));
  }
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string candidate = JoinPath(base, "install-" + std::to_string(++counter));
    // Creating the folder is also what claims the name: if another test process took install-1,
    // this call fails and the next number is tried. An error other than "already exists" would
    // repeat for further names, so it ends the search.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      dir_ = candidate;
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  // A failed copy leaves dir_ set, so the destructor still removes what was copied.
  ok_ = !dir_.empty() && IsFolder(source) && CopyTree(source, dir_);
}

Installation::~Installation() {
  if (keep_ || dir_.empty()) return;
  // Retried because files of a program that has just ended can stay locked for a moment. A program
  // still running keeps its executable locked, so an App started from this folder must be
  // destroyed before the Installation.
  WaitUntil([this] { return RemovePath(dir_); }, 5000);
}

std::string Installation::Path(const std::string& relative) const { return JoinPath(dir_, relative); }
bool Installation::Write(const std::string& relative, const std::string& bytes) const {
  return WriteFileBytes(Path(relative), bytes);
}
// Wildcards are accepted in the last part of the path, as in "logs\*.txt". Matching folders are
// removed with their contents, and a pattern that matches nothing counts as success.
bool Installation::Remove(const std::string& relative) const {
  std::string path = Path(relative);
  if (path.find_first_of("*?") == std::string::npos) return RemovePath(path);
  size_t cut = path.find_last_of('\\');
  std::string folder = path.substr(0, cut);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  // Collected first and deleted after the search is closed, so deletions do not disturb the
  // enumeration. The search returns bare names, hence the join with the folder.
  std::vector<std::string> matches;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
      matches.push_back(JoinPath(folder, found.cFileName));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  bool ok = true;
  for (const std::string& match : matches) ok = RemovePath(match) && ok;
  return ok;
}
std::string Installation::Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }
bool Installation::Exists(const std::string& relative) const { return FileExists(Path(relative)); }

std::string Installation::IniRead(const std::string& relative, const std::string& section,
                                  const std::string& key) const {
  // The call returns the number of characters stored without the terminator, which sets the final
  // length. A missing file, section or key gives the empty default. The path includes the
  // installation folder because the profile functions look for a bare file name in the Windows
  // folder.
  std::string value(65536, '\0');
  value.resize(GetPrivateProfileStringA(section.c_str(), key.c_str(), "", &value[0],
                                        static_cast<DWORD>(value.size()), Path(relative).c_str()));
  return value;
}

bool Installation::IniWrite(const std::string& relative, const std::string& section, const std::string& key,
                            const std::string& value) const {
  // The profile call can create the file but not its folders, so those are made first.
  return MakeParentFolders(Path(relative)) &&
         WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Path(relative).c_str());
}

// ---- Finding windows ----------------------------------------------------------------------

bool Match::operator()(HWND hwnd) const {
  // Criteria that are not set are skipped, and those set must all hold. An owner set to null
  // selects windows without an owner. The text comes last because reading it takes a round trip to
  // the window's thread, which the cheaper tests often spare.
  if (!IsWindow(hwnd)) return false;
  if (visibleOnly && !IsWindowVisible(hwnd)) return false;
  if (cls && lstrcmpiA(ClassName(hwnd).c_str(), cls->c_str()) != 0) return false;
  if (owner && GetWindow(hwnd, GW_OWNER) != *owner) return false;
  if (id && GetDlgCtrlID(hwnd) != *id) return false;
  if (text || prefix) {
    std::string t = drv::Text(hwnd);
    if (text && t != *text) return false;
    // A text shorter than the prefix compares unequal, so it does not match.
    if (prefix && t.compare(0, prefix->size(), *prefix) != 0) return false;
  }
  return true;
}

std::vector<HWND> TopWindows(DWORD processId, bool visibleOnly) {
  std::vector<HWND> windows;
  // Walks the desktop's windows from the top of the Z order down, so searches over this list find
  // the topmost match first.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == processId && (!visibleOnly || IsWindowVisible(h))) windows.push_back(h);
  }
  return windows;
}

HWND FindTopWindow(DWORD processId, const Match& match) {
  for (HWND h : TopWindows(processId, match.visibleOnly))
    if (match(h)) return h;
  return nullptr;
}

// Returns null on timeout. The handle is stored by the predicate itself, so no second search is
// needed after the wait.
HWND WaitTopWindow(DWORD processId, const Match& match, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(processId, match)) != nullptr; }, timeoutMs);
  return found;
}

// Finds windows owned directly by this one; a dialog opened from an owned dialog is not included.
// The search covers the owner's process.
std::vector<HWND> OwnedWindows(HWND owner, bool visibleOnly) {
  std::vector<HWND> windows;
  DWORD processId = 0;
  GetWindowThreadProcessId(owner, &processId);
  for (HWND h : TopWindows(processId, visibleOnly))
    if (GetWindow(h, GW_OWNER) == owner) windows.push_back(h);
  return windows;
}

// A hidden window counts as closed too, since some programs hide a dialog rather than destroy it.
bool WaitClosed(HWND hwnd, DWORD timeoutMs) {
  return WaitUntil([hwnd] { return !IsWindow(hwnd) || !IsWindowVisible(hwnd); }, timeoutMs);
}

bool WaitVisible(HWND hwnd, bool visible, DWORD timeoutMs) {
  // A destroyed window satisfies neither state, so waiting for one to be hidden times out if it is
  // destroyed instead; WaitClosed accepts both. The comparison with FALSE turns any nonzero BOOL
  // into true before it meets the bool.
  return WaitUntil([=] { return IsWindow(hwnd) && (IsWindowVisible(hwnd) != FALSE) == visible; }, timeoutMs);
}

// ---- Window and control properties --------------------------------------------------------

std::string Text(HWND hwnd) {
  // Asked by message because GetWindowText does not fetch the text of a control in another
  // process. If the thread does not answer, the fallback reads the caption kept by the system,
  // which works without the thread.
  DWORD_PTR length = 0;
  if (!Send(hwnd, WM_GETTEXTLENGTH, 0, 0, &length)) {
    char caption[1024] = "";
    return std::string(caption, GetWindowTextA(hwnd, caption, sizeof caption));
  }
  // Room for double-byte characters counted once by a Unicode window.
  std::string text(length * 2 + 2, '\0');
  DWORD_PTR copied = 0;
  // For a reported length of 3 the buffer has 8 bytes: six for three double-byte characters, the
  // rest for the terminator. An unanswered request gives an empty string.
  if (!Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), &copied)) return "";
  text.resize(copied < text.size() ? copied : text.size());
  return text;
}

// Empty for a window that no longer exists, which then matches no class name.
std::string ClassName(HWND hwnd) {
  char name[256] = "";
  return std::string(name, GetClassNameA(hwnd, name, sizeof name));
}

int ControlId(HWND hwnd) { return GetDlgCtrlID(hwnd); }
bool IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
bool IsEnabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
LONG Style(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT RectInParent(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  // The RECT is passed as two points, its top left and bottom right corners. The result is
  // relative to the parent's client area, so the parent's border and caption are not counted.
  MapWindowPoints(HWND_DESKTOP, GetAncestor(hwnd, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Measured between the outer corners of both windows, unlike RectInParent: a left edge at 120
// against a reference at 100 gives 20.
RECT RectRelativeTo(HWND hwnd, HWND reference) {
  RECT r = ScreenRect(hwnd);
  RECT base = ScreenRect(reference);
  OffsetRect(&r, -base.left, -base.top);
  return r;
}

SIZE OuterSize(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

HWND Owner(HWND hwnd) { return GetWindow(hwnd, GW_OWNER); }

// Returns descendants at any depth, hidden ones included; callers filter by visibility themselves.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  CollectChildren(parent, children);
  return children;
}

HWND Control(HWND parent, int id) {
  // GetDlgItem looks at direct children alone, so a control inside a nested page needs the deep
  // search below. When an id occurs at both levels, the direct child wins.
  if (HWND direct = GetDlgItem(parent, id)) return direct;
  for (HWND child : Children(parent))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

// nth counts from 0 among the matches and is lowered just when a child matches. With nth = 1 the
// first match lowers it to 0 and the second is returned. Null means there were too few.
HWND FindControl(HWND parent, const Match& match, int nth) {
  for (HWND child : Children(parent))
    if (match(child) && nth-- == 0) return child;
  return nullptr;
}

HWND WaitControl(HWND parent, const Match& match, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindControl(parent, match)) != nullptr; }, timeoutMs);
  return found;
}

// -1 means no answer in time, which keeps it apart from the button states 0, 1 and 2.
int CheckState(HWND button) {
  DWORD_PTR state = 0;
  return Send(button, BM_GETCHECK, 0, 0, &state) ? static_cast<int>(state) : -1;
}

int ProgressPosition(HWND progress) {
  DWORD_PTR position = 0;
  return Send(progress, PBM_GETPOS, 0, 0, &position) ? static_cast<int>(position) : -1;
}

std::pair<int, int> ProgressRange(HWND progress) {
  DWORD_PTR low = 0, high = 0;
  // The wParam selects the limit: TRUE asks for the low one, FALSE for the high one. A limit that
  // gets no answer stays 0.
  Send(progress, PBM_GETRANGE, TRUE, 0, &low);
  Send(progress, PBM_GETRANGE, FALSE, 0, &high);
  return {static_cast<int>(low), static_cast<int>(high)};
}

// ---- Acting on controls -------------------------------------------------------------------

bool Click(HWND button) { return CanAct(button) && PostMessageA(button, BM_CLICK, 0, 0); }

// Takes client coordinates. Posting matters here: a click that opens a modal dialog would hold a
// sent message until that dialog closes. The three messages keep their order in the queue, and the
// last carries no MK_LBUTTON because the button is up by then.
bool MouseClickAt(HWND hwnd, int x, int y) {
  if (!CanAct(hwnd)) return false;
  LPARAM at = MAKELPARAM(x, y);
  return PostMessageA(hwnd, WM_MOUSEMOVE, 0, at) && PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
         PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

bool MouseClick(HWND hwnd) {
  RECT r = ClientRect(hwnd);
  return MouseClickAt(hwnd, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// Posts no button-up message, so the window goes on treating the button as held until one arrives
// from elsewhere.
bool MouseDown(HWND hwnd) {
  if (!CanAct(hwnd)) return false;
  LPARAM at = CentreOf(hwnd);
  return PostMessageA(hwnd, WM_MOUSEMOVE, 0, at) && PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
}

bool PressKey(HWND hwnd, UINT virtualKey) {
  if (!CanAct(hwnd)) return false;
  // The lParam holds the repeat count 1 in its low word and the scan code from bit 16; on release
  // bit 30 says the key was down and bit 31 that it is going up. Esc with scan code 1 gives
  // 0x00010001 for the press and 0xC0010001 for the release.
  LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
  return PostMessageA(hwnd, WM_KEYDOWN, virtualKey, 1 | scan) &&
         PostMessageA(hwnd, WM_KEYUP, virtualKey, 1 | scan | (1u << 30) | (1u << 31));
}

bool TypeKeys(HWND hwnd, const std::string& ascii) {
  // The whole string is tested before anything is posted, so a rejected text leaves the control
  // untouched. A failed post later on can still leave the first characters typed.
  for (char c : ascii)
    if (static_cast<unsigned char>(c) > 127) return false;
  if (!CanAct(hwnd)) return false;
  for (char c : ascii)
    if (!PostMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1)) return false;
  return true;
}

// Sent and not posted, because the receiver needs the string while it handles the message. It
// replaces the whole text and does not test CanAct, so it also reaches disabled controls.
bool SetText(HWND hwnd, const std::string& text) {
  DWORD_PTR result = 0;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &result) && result;
}

// Needs just an existing window, so it reaches one that a modal dialog has disabled. CloseBox
// takes the route of the title bar's close button and refuses in that state.
bool Close(HWND hwnd) { return IsWindow(hwnd) && PostMessageA(hwnd, WM_CLOSE, 0, 0); }

bool CloseBox(HWND hwnd) { return CanAct(hwnd) && PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

// ---- List boxes ---------------------------------------------------------------------------

int ListCount(HWND list) {
  // -1 covers both a missing answer and LB_ERR from the list.
  DWORD_PTR count = 0;
  return Send(list, LB_GETCOUNT, 0, 0, &count) ? static_cast<int>(count) : -1;
}

std::string ListItem(HWND list, int row) {
  // Asked in UTF-16 and converted here: the ANSI form of LB_GETTEXT is not translated
  // between processes by every system.
  DWORD_PTR length = 0;
  // LB_ERR is -1 but arrives in an unsigned value, so it is cast back before the comparison. A row
  // out of range ends here with an empty string.
  if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0, SMTO_NORMAL, kTimeout, &length) ||
      static_cast<LRESULT>(length) == LB_ERR)
    return "";
  // One more than the length for the terminator, which the resize below cuts off again.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_NORMAL, kTimeout, &copied) ||
      static_cast<LRESULT>(copied) == LB_ERR)
    return "";
  text.resize(copied < text.size() ? copied : text.size());
  return Narrow(text);
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  // The count is taken once at the start. If it is -1 the loop does not run and the result is
  // empty.
  for (int row = 0, n = ListCount(list); row < n; ++row) items.push_back(ListItem(list, row));
  return items;
}

// -1 stands for no selection as well as for no answer.
int ListSelection(HWND list) {
  DWORD_PTR row = 0;
  return Send(list, LB_GETCURSEL, 0, 0, &row) ? static_cast<int>(static_cast<LRESULT>(row)) : -1;
}

int ListTopIndex(HWND list) {
  DWORD_PTR row = 0;
  return Send(list, LB_GETTOPINDEX, 0, 0, &row) ? static_cast<int>(static_cast<LRESULT>(row)) : -1;
}

namespace {
// The notification a click gives the parent; a list without LBS_NOTIFY gives none.
bool NotifyParent(HWND list, WORD code) {
  // Counts as success, since there is nothing to tell the parent.
  if (!(Style(list) & LBS_NOTIFY)) return true;
  // Low word the control id, high word the notification code, with the list's handle in lParam, as
  // the parent expects from a control.
  WPARAM command = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(list)), code);
  return PostMessageA(GetParent(list), WM_COMMAND, command, reinterpret_cast<LPARAM>(list));
}
}  // namespace

// Setting the selection by message does not notify the parent, unlike a user's click, so the
// notification is posted separately. It follows the selection so that the handler reads the new
// row.
bool SelectRow(HWND list, int row) {
  if (!CanAct(list) || row < 0 || row >= ListCount(list)) return false;
  DWORD_PTR result = 0;
  if (!Send(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0, &result)) return false;
  return NotifyParent(list, LBN_SELCHANGE);
}

bool DoubleClickRow(HWND list, int row) {
  // A real double click selects the row first, so another row goes through SelectRow before the
  // double click is posted; the parent then gets both notifications in that order.
  if (ListSelection(list) != row && !SelectRow(list, row)) return false;
  return CanAct(list) && NotifyParent(list, LBN_DBLCLK);
}

// ---- Menus --------------------------------------------------------------------------------

std::optional<std::vector<MenuItem>> ReadMenuBar(HWND window, DWORD timeoutMs) {
  // No value means that there is no menu bar or that it could not be read, while an empty list
  // means a bar without items.
  HMENU bar = GetMenu(window);
  if (!bar) return std::nullopt;
  // Menu handles of another process are readable on some systems only; ask the hook there.
  if (GetMenuItemCount(bar) >= 0) return ReadMenuDirect(bar);
  std::string reply;
  if (!Query(window, hook::kMenuBar, timeoutMs, &reply)) return std::nullopt;
  std::vector<MenuItem> items;
  size_t at = 0;
  if (!ParseMenu(reply, at, 0, items)) return std::nullopt;
  return items;
}

// Follows the path one level per text: for File, Open it finds File in the bar, moves to its items
// and looks for Open there. Texts must equal the stored ones exactly, and the first of several
// equal items wins. The pointer leads into bar and is valid as long as bar is unchanged; an empty
// path gives null.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& bar, const std::vector<std::string>& path) {
  const std::vector<MenuItem>* level = &bar;
  const MenuItem* found = nullptr;
  for (const std::string& text : path) {
    found = nullptr;
    for (const MenuItem& item : *level)
      if (!item.separator && item.text == text) {
        found = &item;
        break;
      }
    if (!found) return nullptr;
    level = &found->items;
  }
  return found;
}

// No value means the menu or the item was not found, which a test must not mistake for an
// unchecked item.
std::optional<bool> MenuChecked(HWND window, const std::vector<std::string>& path) {
  auto bar = ReadMenuBar(window);
  if (!bar) return std::nullopt;
  const MenuItem* item = FindMenuItem(*bar, path);
  if (!item) return std::nullopt;
  return item->checked;
}

bool InvokeMenu(HWND window, const std::vector<std::string>& path) {
  auto bar = ReadMenuBar(window);
  if (!bar) return false;
  const MenuItem* item = FindMenuItem(*bar, path);
  // An item with a submenu opens it rather than running a command, so it is refused along with
  // disabled ones and separators.
  if (!item || item->disabled || item->separator || !item->items.empty()) return false;
  if (!IsWindowEnabled(window)) return false;
  // A high word of 0 and a null lParam mark the command as coming from a menu. It is posted so
  // that a command opening a modal dialog does not block the caller.
  return PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item->id), 0), 0);
}

// ---- Message boxes and input boxes --------------------------------------------------------

namespace {
bool IsDialog(HWND hwnd) { return IsWindow(hwnd) && lstrcmpiA(ClassName(hwnd).c_str(), kDialogClass) == 0; }
HWND FirstOfClass(HWND parent, const char* cls) {
  for (HWND child : Children(parent))
    if (lstrcmpiA(ClassName(child).c_str(), cls) == 0) return child;
  return nullptr;
}
}  // namespace

bool MessageBoxInfo::HasButton(int id) const {
  for (int b : buttons)
    if (b == id) return true;
  return false;
}

// An edit field rules a dialog out here and is required by IsInputBox, so a dialog is never taken
// for both.
bool IsMessageBox(HWND hwnd) {
  if (!IsDialog(hwnd) || FirstOfClass(hwnd, "Edit")) return false;
  HWND text = GetDlgItem(hwnd, kMessageBoxTextId);
  return text && lstrcmpiA(ClassName(text).c_str(), "Static") == 0;
}

// A snapshot taken at the time of the call. A window that is not a message box, or has closed
// meanwhile, gives a default result. Hidden buttons are left out, so the list holds what the user
// can see.
MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  if (!IsMessageBox(box)) return info;
  info.box = box;
  info.title = Text(box);
  info.text = Text(GetDlgItem(box, kMessageBoxTextId));
  info.owner = GetWindow(box, GW_OWNER);
  for (HWND child : Children(box))
    if (IsWindowVisible(child) && lstrcmpiA(ClassName(child).c_str(), "Button") == 0)
      info.buttons.push_back(GetDlgCtrlID(child));
  return info;
}

bool IsInputBox(HWND hwnd) { return IsDialog(hwnd) && FirstOfClass(hwnd, "Edit") != nullptr; }

InputBoxInfo ReadInputBox(HWND box) {
  InputBoxInfo info;
  if (!IsInputBox(box)) return info;
  info.box = box;
  info.title = Text(box);
  info.owner = GetWindow(box, GW_OWNER);
  info.edit = FirstOfClass(box, "Edit");
  info.text = Text(info.edit);
  // The prompt is the first static control with text; one without, such as an icon, is passed
  // over. The assignment sits in the condition, so prompt keeps the text that ended the loop, or
  // stays empty if none had any.
  for (HWND child : Children(box))
    if (lstrcmpiA(ClassName(child).c_str(), "Static") == 0 && !(info.prompt = Text(child)).empty()) break;
  return info;
}

bool PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && Click(button);
}

// False if the button cannot be pressed, and also if the dialog is still open when the time is up,
// for instance because it rejected the input.
bool Answer(HWND dialog, int id, DWORD timeoutMs) { return PressButton(dialog, id) && WaitClosed(dialog, timeoutMs); }

namespace {
// Dialog keys are handled on their way to the control with the focus, so that control is the
// target. GetFocus would see just the calling thread, hence the query by thread id. If the focus
// lies outside the dialog, the key goes to the dialog itself.
bool PressDialogKey(HWND dialog, UINT virtualKey) {
  GUITHREADINFO gui{};
  // GetGUIThreadInfo fails unless the size is set beforehand.
  gui.cbSize = sizeof gui;
  HWND target = dialog;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui) && gui.hwndFocus &&
      IsChild(dialog, gui.hwndFocus))
    target = gui.hwndFocus;
  return PressKey(target, virtualKey);
}
}  // namespace

bool PressEsc(HWND dialog) { return PressDialogKey(dialog, VK_ESCAPE); }
bool PressEnter(HWND dialog) { return PressDialogKey(dialog, VK_RETURN); }

// Replaces what the field held rather than adding to it.
bool TypeInto(HWND inputBox, const std::string& text) {
  HWND edit = FirstOfClass(inputBox, "Edit");
  return edit && SetText(edit, text);
}

// ---- A program under test -----------------------------------------------------------------

App::~App() {
  if (!process_) return;
  // Ending the process comes first, then its hook entries are dropped, and the handles close last:
  // while process_ is open the system cannot give the same process id to a new process, so Release
  // cannot hit another program's entries.
  if (Running()) Kill();
  Hooks::Instance().Release(pid_);
  CloseHandle(thread_);
  CloseHandle(process_);
}

bool App::Start(const std::string& exePath, const std::string& workDir, const std::string& arguments) {
  // An App runs one process in its lifetime; a second Start is refused even after the first has
  // exited.
  if (process_) return false;
  // The quotes keep a path with spaces together as the first argument: C:\a b\x.exe with -q
  // becomes "C:\a b\x.exe" -q. An empty workDir passes on the caller's current directory.
  std::string command = "\"" + exePath + "\"" + (arguments.empty() ? "" : " " + arguments);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(exePath.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      workDir.empty() ? nullptr : workDir.c_str(), &startup, &info))
    return false;
  process_ = info.hProcess;
  thread_ = info.hThread;
  pid_ = info.dwProcessId;
  return true;
}

// A wait of 0 just tests the handle: a process handle is signalled once the process has ended, so
// a timeout means it still runs.
bool App::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool App::WaitExit(DWORD timeoutMs) { return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0; }

DWORD App::ExitCode() const {
  // STILL_ACTIVE is returned before Start and while the program runs, so wait for the exit before
  // relying on the code.
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

void App::Kill() {
  if (!Running()) return;
  TerminateProcess(process_, 1);
  // TerminateProcess returns before the process is gone. Without this wait its files could still
  // be locked when the caller goes on to remove them.
  WaitForSingleObject(process_, kTimeout);
}

HWND App::WaitMainWindow(const std::string& captionPrefix, DWORD timeoutMs) {
  Match match = Match().Prefix(captionPrefix);
  HWND found = nullptr;
  // Also ends when the process exits, so a program that fails at startup does not cost the whole
  // timeout. The result is then null and main_ keeps its earlier value.
  WaitUntil([&] { return (found = FindTopWindow(pid_, match)) != nullptr || !Running(); }, timeoutMs);
  if (found) main_ = found;
  return found;
}

MessageBoxInfo App::FindMessageBox() const {
  // Takes the topmost message box. ReadMessageBox checks the window again, so a box that closes in
  // between gives an empty result.
  for (HWND h : TopWindows(pid_))
    if (IsMessageBox(h)) return ReadMessageBox(h);
  return {};
}

MessageBoxInfo App::WaitMessageBox(DWORD timeoutMs) const {
  MessageBoxInfo info;
  // The predicate stores its last result in info, so after a timeout an empty one is returned.
  // Unlike WaitMainWindow, this goes on polling even if the program has exited.
  WaitUntil([&] { return static_cast<bool>(info = FindMessageBox()); }, timeoutMs);
  return info;
}

InputBoxInfo App::FindInputBox() const {
  // Goes from the top of the Z order, so of two nested input boxes the upper one is normally
  // found.
  for (HWND h : TopWindows(pid_))
    if (IsInputBox(h)) return ReadInputBox(h);
  return {};
}

InputBoxInfo App::WaitInputBox(DWORD timeoutMs) const {
  InputBoxInfo info;
  // Waits for a box to appear, not for it to take input; actions on its controls make their own
  // check of the state.
  WaitUntil([&] { return static_cast<bool>(info = FindInputBox()); }, timeoutMs);
  return info;
}

}  // namespace drv
