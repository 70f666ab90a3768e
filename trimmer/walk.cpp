#include "trimmer/walk.h"

#include <tlhelp32.h>

#include "toolkit/base/handle.h"

namespace kestrum {
namespace {

// All access rights as the older system headers spell them; the newer 0x001FFFFF is refused
// by older systems.
constexpr DWORD kAllAccessOldForm = 0x001F0FFF;

TrimResult TrimOne(DWORD processId) {
  TrimResult r{processId, false, false};
  tk::Handle process(::OpenProcess(kAllAccessOldForm, FALSE, processId));
  if (process) {
    r.opened = true;
    r.trimmed = ::SetProcessWorkingSetSize(process.get(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)) == 1;
  }
  return r;
}

}  // namespace

bool TrimAllProcesses(DWORD snapshotFlags, std::vector<TrimResult>* results) {
  tk::FileHandle snapshot(::CreateToolhelp32Snapshot(snapshotFlags, 0));
  if (!snapshot) return false;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
       more = ::Process32Next(snapshot.get(), &entry)) {
    TrimResult r = TrimOne(entry.th32ProcessID);
    if (results) results->push_back(r);
  }
  return true;
}

}  // namespace kestrum
