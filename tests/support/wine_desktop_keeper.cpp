// Holds the desktop of a Wine prefix open while the tests run; scripts/wine-env.sh starts it
// once per prefix, detached, with its standard output on a pipe that waits for "ready".
//
// Wine starts the desktop's explorer.exe from the first process that needs a window, and that
// explorer inherits the process's standard error. It quits only a second after the last other
// process has left the desktop. Without a holder, the first test to touch a window lends its
// CTest output pipe to the explorer, and CTest counts that test as running until the whole
// parallel run has gone quiet. This program asks for the desktop first, with its standard
// error going nowhere, and stays on it until the Wine server is stopped.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  GetDesktopWindow();  // starts the explorer if none runs yet
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteFile(out, "ready\n", 6, &written, nullptr);
  CloseHandle(out);
  Sleep(INFINITE);
  return 0;
}
