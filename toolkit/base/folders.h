#pragma once
// Folders the program keeps its files in. Paths are UTF-16, as the system gives them.
#include <windows.h>

#include <string>

namespace tk {

// True when a new file can be created in the folder now (it is made and removed again).
// An installation under Program Files is not writable for a standard user, and the manifest
// turns file virtualisation off, so the answer is the real one.
bool IsFolderWritable(const std::wstring& folder);

// The user's roaming application-data folder followed by "\" and the name; empty when the
// system has none for this user.
std::wstring PerUserFolder(const std::wstring& name);

// Creates the folder and every missing parent; true when it exists afterwards.
bool MakeFolders(const std::wstring& folder);

// Copies the file or folder tree to the target, leaving every file that already exists
// there as it is. True when everything missing could be copied.
bool CopyMissing(const std::wstring& from, const std::wstring& to);

// True for a path that names its drive or share ("C:\...", "\\server\...") or starts at the
// current drive's root ("\..."); false for one relative to the current folder.
bool IsRootedPath(const std::wstring& path);

// Libraries.

// Limits the process's own library search to the system folder and the program folder (no
// current folder, no PATH), where the system allows it; else at least takes the current
// folder out of the search. Called once at process start.
void RestrictLibrarySearch();
// The library at this full path and nowhere else; its own dependencies are looked up beside
// it and in the system folder. Null when it cannot be loaded.
HMODULE LoadLibraryAt(const std::wstring& fullPath);

}  // namespace tk
