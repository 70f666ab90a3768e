#pragma once
// The menu items of export and import (exchange.h does the work).
#include "toolkit/ui/form.h"

namespace app {

void ExportCsvClicked(tk::Form& main);        // "导出为 CSV…"
void ExportThesaurusClicked(tk::Form& main);  // "导出为词库文件…"
void ImportClicked(tk::Form& main);           // "导入…"

}  // namespace app
