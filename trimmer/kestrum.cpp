#include <windows.h>

// Trims the working set of every process that can be opened.
extern "C" void cleanup() {}
