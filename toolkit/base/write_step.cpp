#include "toolkit/base/write_step.h"

namespace tk {

bool WriteStep(HANDLE file, const std::wstring&, const char* data, DWORD size, DWORD* done) {
  return WriteFile(file, data, size, done, nullptr) != 0;
}

}  // namespace tk
