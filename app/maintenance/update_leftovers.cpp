#include "app/maintenance/update_leftovers.h"

#include <windows.h>

#include <memory>

#include "toolkit/base/caught.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "protocol/update_files.h"

namespace app {
namespace {

void RemoveFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

// As the file system compares names: ordinal, ignoring case.
bool SameName(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  return CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::wstring> FilesNamedByCleanupScript(const std::wstring& scriptText, const std::wstring& directory) {
  const std::wstring call = L"fso.DeleteFile(\"";
  std::vector<std::wstring> files;
  for (size_t at = scriptText.find(call); at != std::wstring::npos; at = scriptText.find(call, at)) {
    at += call.size();
    std::wstring path;
    // A doubled quote stands for one; a single quote ends the literal.
    while (at < scriptText.size()) {
      if (scriptText[at] == L'"') {
        if (at + 1 < scriptText.size() && scriptText[at + 1] == L'"') {
          path += L'"';
          at += 2;
          continue;
        }
        break;
      }
      path += scriptText[at++];
    }
    const int prefix = static_cast<int>(directory.size());
    if (path.size() <= directory.size() || !SameName(path.data(), prefix, directory.data(), prefix)) continue;
    std::wstring name = path.substr(directory.size());
    // The package lies in the download folder; nothing else outside the run directory itself.
    const std::wstring downloads = std::wstring(tk::kDownloadFolderWide) + L"\\";
    const int downloadsSize = static_cast<int>(downloads.size());
    if (name.size() > downloads.size() && SameName(name.data(), downloadsSize, downloads.data(), downloadsSize))
      name = name.substr(downloads.size());
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos || name == L"." || name == L".." ||
        SameName(name.c_str(), -1, tk::kCleanupScriptNameWide, -1))
      continue;
    files.push_back(path);
  }
  return files;
}

bool RemoveUpdateLeftovers(const std::wstring& runDirectory, bool startedByUpdater) {
  const std::wstring directory = runDirectory + L"\\";
  const bool stagingLeft = tk::RemoveStagingFolders(directory);
  if (startedByUpdater) return stagingLeft;
  // The script goes last: while it is there, a start cut short tries again.
  const std::wstring script = directory + tk::kCleanupScriptNameWide;
  if (GetFileAttributesW(script.c_str()) == INVALID_FILE_ATTRIBUTES) return stagingLeft;
  for (const std::wstring& package :
       FilesNamedByCleanupScript(tk::CleanupScriptTextOf(tk::ReadWholeFile(script)), directory)) {
    RemoveFile(package);
    RemoveFile(package + tk::kPartialSuffixWide);
    RemoveFile(package + tk::kValidatorSuffixWide);
  }
  RemoveFile(script);
  return stagingLeft;
}

bool RemoveStagingFoldersOnceFree(const std::wstring& runDirectory, DWORD boundMs, DWORD pollMs) {
  const std::wstring directory = runDirectory + L"\\";
  const ULONGLONG deadline = GetTickCount64() + boundMs;
  while (tk::RemoveStagingFolders(directory)) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(pollMs);
  }
  return true;
}

namespace {

DWORD WINAPI RemoveHeldStaging(void* parameter) {
  std::unique_ptr<std::wstring> runDirectory(static_cast<std::wstring*>(parameter));
  try {
    RemoveStagingFoldersOnceFree(*runDirectory, kHeldStagingBoundMs, 250);
  } catch (...) {
    tk::RecordCaught("staging removal thread");
  }
  return 0;
}

}  // namespace

void StartRemovingHeldStaging(const std::wstring& runDirectory) {
  auto* job = new std::wstring(runDirectory);
  tk::Handle thread(CreateThread(nullptr, 0, RemoveHeldStaging, job, 0, nullptr));
  if (!thread) delete job;
}

}  // namespace app
