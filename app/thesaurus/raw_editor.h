#pragma once
#include "toolkit/form.h"

namespace app {

// Menu "数据库编辑器": the raw thesaurus editor, modal.
void OpenRawEditor(tk::Form& main);

}  // namespace app
