#include "updater/flow/staging.h"

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "protocol/update_files.h"

namespace updater {

namespace {

const size_t kFilesPerFolder = 64;

bool EqualNoCase(const wchar_t* a, const wchar_t* b, size_t size) {
  return CompareStringOrdinal(a, static_cast<int>(size), b, static_cast<int>(size), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.data(), prefix.data(), prefix.size());
}

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return full;
}

std::wstring ParentOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring FoldedKey(const std::wstring& path) {
  std::wstring key = path;
  if (!key.empty())
    LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()), &key[0],
                 static_cast<int>(key.size()));
  return key;
}

// Staging paths are longer than the installed ones.
std::wstring Extended(const std::wstring& full) {
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Staging folders of earlier runs keep replaced files that were still in use then.
void RemoveStaleStaging(const std::wstring& prefix) { tk::RemoveStagingFolders(Extended(prefix)); }

StagingFolder::StagingFolder(const std::wstring& prefix) {
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    std::wstring candidate = prefix + tk::kStagingPrefixWide + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount() + attempt);
    if (CreateDirectoryW(Extended(candidate).c_str(), nullptr)) path_ = candidate;
  }
  if (path_.empty()) return;
  SetFileAttributesW(Extended(path_).c_str(), FILE_ATTRIBUTE_HIDDEN);
  tree_ = path_ + L"\\t";
  if (!CreateDirectoryW(Extended(tree_).c_str(), nullptr) || !journal_.Open(Extended(path_))) Remove();
}

void StagingFolder::Remove() {
  journal_.Discard();
  if (!path_.empty()) tk::RemoveFolderTree(Extended(path_));
  path_.clear();
}

bool StagingFolder::EnsureFolder(const std::wstring& relative) {
  if (relative.empty()) return true;
  std::wstring key = FoldedKey(relative);
  if (folders_.count(key)) return true;
  if (!EnsureFolder(ParentOf(relative))) return false;
  std::wstring path = Staged(relative);
  if (!CreateDirectoryW(path.c_str(), nullptr)) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == kNoFile || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  folders_.insert(key);
  return true;
}

std::wstring StagingFolder::Aside() {
  size_t number = asideCount_ / kFilesPerFolder;
  std::wstring folder = Extended(path_ + L"\\o" + std::to_wstring(number));
  if (asideCount_ % kFilesPerFolder == 0) CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\" + std::to_wstring(asideCount_++ % kFilesPerFolder);
}

}  // namespace updater
