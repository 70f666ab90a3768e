#pragma once
#include <windows.h>

namespace app {

// The export of a plug-in library named like "\plugin\Kestrum.dll", loaded from the
// executable's folder only.
// When the library or the export cannot be found the user is told which, and the program
// ends with exit code -1. The library stays loaded for the rest of the run.
FARPROC BindLibraryExport(const char* libraryName, const char* exportName);

}  // namespace app
