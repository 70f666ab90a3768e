#include "app/maintenance/update_leftovers.h"

#include <windows.h>

#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "protocol/update_files.h"

namespace app {
namespace {

void RemoveFile(const std::string& path) {
  SetFileAttributesW(tk::WideFrom936(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(tk::WideFrom936(path).c_str());
}

}  // namespace

std::vector<std::string> FilesNamedByCleanupScript(const std::string& scriptText, const std::string& directory) {
  const std::string call = "fso.DeleteFile(\"";
  std::vector<std::string> files;
  for (size_t at = scriptText.find(call); at != std::string::npos; at = scriptText.find(call, at)) {
    at += call.size();
    std::string path;
    // A doubled quote stands for one; a single quote ends the literal.
    while (at < scriptText.size()) {
      if (scriptText[at] == '"') {
        if (at + 1 < scriptText.size() && scriptText[at + 1] == '"') {
          path += '"';
          at += 2;
          continue;
        }
        break;
      }
      path += scriptText[at++];
    }
    if (path.size() <= directory.size() || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(),
                                                          static_cast<int>(directory.size()), directory.data(),
                                                          static_cast<int>(directory.size())) != CSTR_EQUAL)
      continue;
    std::string name = path.substr(directory.size());
    // The package lies in the download folder; nothing else outside the run directory itself.
    const std::string downloads = std::string(tk::kDownloadFolder) + "\\";
    if (name.size() > downloads.size() &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(downloads.size()),
                       downloads.data(), static_cast<int>(downloads.size())) == CSTR_EQUAL)
      name = name.substr(downloads.size());
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos || name == "." || name == ".." ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, tk::kCleanupScriptName, -1) == CSTR_EQUAL)
      continue;
    files.push_back(path);
  }
  return files;
}

void RemoveUpdateLeftovers(const std::string& runDirectory) {
  const std::string directory = runDirectory + "\\";
  tk::RemoveStagingFolders(tk::WideFrom936(directory));
  // The script goes last: while it is there, a start cut short tries again.
  const std::string script = directory + tk::kCleanupScriptName;
  if (GetFileAttributesW(tk::WideFrom936(script).c_str()) == INVALID_FILE_ATTRIBUTES) return;
  for (const std::string& package : FilesNamedByCleanupScript(tk::ReadWholeFile(script), directory)) {
    RemoveFile(package);
    RemoveFile(package + tk::kPartialSuffix);
    RemoveFile(package + tk::kValidatorSuffix);
  }
  RemoveFile(script);
}

}  // namespace app
