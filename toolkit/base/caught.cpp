#include "toolkit/base/caught.h"

#include "toolkit/base/text.h"

#include <windows.h>

namespace tk {

std::string DescribeCaught(std::exception_ptr caught) {
  if (!caught) return "nothing";
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

void RecordCaught(const char* where, std::exception_ptr caught) noexcept {
  try {
    std::string line = std::string("Repliqo: ") + (where ? where : "?") + ": " + DescribeCaught(caught) + "\n";
    OutputDebugStringW(WideFrom936(line).c_str());
  } catch (...) {
    OutputDebugStringW(L"Repliqo: an exception was swallowed\n");
  }
}

}  // namespace tk
