#include <windows.h>

// Opens the updater window and returns at once.
extern "C" BOOL Testing() { return FALSE; }
