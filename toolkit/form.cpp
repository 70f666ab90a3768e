#include <windows.h>

namespace tk {
bool TranslateForForms(MSG&) { return false; }
}  // namespace tk
