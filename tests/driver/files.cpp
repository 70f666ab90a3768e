// Environment, files and the installation copies the tests run in.
#include "tests/driver/driver_internal.h"

#include <atomic>
#include <cstring>

namespace drv {

using namespace internal;

// ---- Environment and files --------------------------------------------------------------

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string EnvVar(const char* name) {
  DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
  if (n == 0) return "";
  std::string value(n, '\0');
  value.resize(GetEnvironmentVariableA(name, &value[0], n));
  return value;
}

std::string StageDir() { return EnvVar("REPLIQO_STAGE"); }
std::string WorkDir() { return EnvVar("REPLIQO_WORK"); }
std::string TestBinDir() { return EnvVar("REPLIQO_TEST_BIN"); }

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

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFileBytes(const std::string& path) {
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return "";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  if (!MakeParentFolders(path)) return false;
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

namespace {

// Trees are walked in UTF-16: a program folder holds names (the user's guide) that the
// system's ANSI code page of a Western system cannot spell.
DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
bool IsFolderW(const std::wstring& path) {
  DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> EntriesOf(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool MakeFoldersW(const std::wstring& folder) {
  if (folder.empty() || IsFolderW(folder)) return true;
  size_t cut = folder.find_last_of(L'\\');
  if (cut != std::wstring::npos && cut > 0 && !MakeFoldersW(folder.substr(0, cut))) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveW(const std::wstring& path) {
  if (IsFolderW(path)) {
    for (const std::wstring& name : EntriesOf(path)) RemoveW(path + L"\\" + name);
    RemoveDirectoryW(path.c_str());
  } else if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
  return AttributesOf(path) == INVALID_FILE_ATTRIBUTES;
}

bool CopyW(const std::wstring& from, const std::wstring& to) {
  if (!IsFolderW(from)) {
    size_t cut = to.find_last_of(L'\\');
    return AttributesOf(from) != INVALID_FILE_ATTRIBUTES &&
           (cut == std::wstring::npos || MakeFoldersW(to.substr(0, cut))) &&
           CopyFileW(from.c_str(), to.c_str(), FALSE);
  }
  if (!MakeFoldersW(to)) return false;
  bool ok = true;
  for (const std::wstring& name : EntriesOf(from)) ok = CopyW(from + L"\\" + name, to + L"\\" + name) && ok;
  return ok;
}

}  // namespace

bool RemovePath(const std::string& path) { return RemoveW(Wide(path)); }

bool CopyTree(const std::string& from, const std::string& to) { return CopyW(Wide(from), Wide(to)); }

namespace {

// Copies what the target does not have yet, leaving every file it has.
bool CopyMissingTree(const std::string& from, const std::string& to) {
  if (!IsFolder(from)) return FileExists(to) || CopyTree(from, to);
  if (!MakeFolders(to)) return false;
  bool ok = true;
  for (const std::string& name : FolderEntries(from))
    ok = CopyMissingTree(JoinPath(from, name), JoinPath(to, name)) && ok;
  return ok;
}

}  // namespace

// ---- Installation -------------------------------------------------------------------------

Installation::Installation(const std::string& source) {
  static std::atomic<int> counter{0};
  std::string base = WorkDir();
  if (base.empty()) {
    char current[MAX_PATH] = "";
    base.assign(current, GetCurrentDirectoryA(MAX_PATH, current));
  }
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string candidate = JoinPath(base, "install-" + std::to_string(++counter));
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      dir_ = candidate;
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ok_ = !dir_.empty() && IsFolder(source) && CopyTree(source, dir_);
  // As after the program's first start: the user's files are the samples of defaults\.
  if (ok_ && IsFolder(JoinPath(dir_, "defaults"))) ok_ = CopyMissingTree(JoinPath(dir_, "defaults"), dir_);
}

Installation::~Installation() {
  if (keep_ || dir_.empty()) return;
  WaitUntil([this] { return RemovePath(dir_); }, 5000);
}

std::string Installation::Path(const std::string& relative) const { return JoinPath(dir_, relative); }
bool Installation::Write(const std::string& relative, const std::string& bytes) const {
  return WriteFileBytes(Path(relative), bytes);
}
bool Installation::Remove(const std::string& relative) const {
  std::string path = Path(relative);
  if (path.find_first_of("*?") == std::string::npos) return RemovePath(path);
  size_t cut = path.find_last_of('\\');
  std::string folder = path.substr(0, cut);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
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
  std::string value(65536, '\0');
  value.resize(GetPrivateProfileStringA(section.c_str(), key.c_str(), "", &value[0],
                                        static_cast<DWORD>(value.size()), Path(relative).c_str()));
  return value;
}

bool Installation::IniWrite(const std::string& relative, const std::string& section, const std::string& key,
                            const std::string& value) const {
  return MakeParentFolders(Path(relative)) &&
         WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Path(relative).c_str());
}

}  // namespace drv
