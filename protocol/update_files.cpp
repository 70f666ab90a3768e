#include "protocol/update_files.h"

#include <windows.h>

#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"

namespace tk {

void RemoveStagingFolders(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW((folder + kStagingPrefixWide + L"*").c_str(), &found));
  if (!find) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolderTree(folder + found.cFileName);
  } while (FindNextFileW(find.get(), &found));
}

}  // namespace tk
