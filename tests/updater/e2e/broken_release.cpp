// A release whose program ends at once, as a broken build or a missing library would: it
// carries the announced version, so only its start tells it apart.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 3; }
