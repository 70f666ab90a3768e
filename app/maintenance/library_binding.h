#pragma once
#include <windows.h>

namespace app {

// The export of a plug-in library named like "\plugin\Kestrum.dll", loaded from the
// executable's folder only; null when the library or the export cannot be found. The library
// stays loaded for the rest of the run.
FARPROC FindLibraryExport(const char* libraryName, const char* exportName);
// The box that tells which library or export could not be found.
void TellMissingExport(const char* libraryName, const char* exportName);
// FindLibraryExport; when it fails the user is told which, and the program ends with exit
// code -1.
FARPROC BindLibraryExport(const char* libraryName, const char* exportName);

}  // namespace app
