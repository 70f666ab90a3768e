#include "app/thesaurus/raw_editor.h"

namespace app {

void OpenRawEditor(tk::Form&) {}

}  // namespace app
