#pragma once
// What the driver's files share among themselves (not for tests).
#include <windows.h>

#include <string>
#include <vector>

#include "tests/driver/driver.h"

namespace drv::internal {

ULONGLONG Now();

// A kernel handle closed on scope exit.
struct ScopedHandle {
  HANDLE h;
  explicit ScopedHandle(HANDLE handle) : h(handle) {}
  ~ScopedHandle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  explicit operator bool() const { return h && h != INVALID_HANDLE_VALUE; }
};

bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs = kTimeout);

bool MakeFolders(const std::string& folder);
bool MakeParentFolders(const std::string& path);
// Names of the entries of a folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);

// The program's texts are code page 936 whatever the system's code page; windows are read and
// written in UTF-16 and converted here.
std::string Narrow(const std::wstring& wide);
std::wstring Wide(const std::string& text);
// Visible and enabled, in an enabled top-level window.
bool CanAct(HWND hwnd);
LPARAM CentreOf(HWND hwnd);
void CollectChildren(HWND parent, std::vector<HWND>& out);

// The hook client (hook_client.cpp): posts a query to the window's thread and waits for the
// hook's answer; a menu query copies the reply bytes into *reply.
// `request` (when given) is put at the start of the mapping before the query is posted.
bool Query(HWND hwnd, unsigned kind, DWORD timeoutMs, std::string* reply, const std::string* request = nullptr);
// Removes the hooks placed in a process.
void ReleaseHooks(DWORD processId);

}  // namespace drv::internal
