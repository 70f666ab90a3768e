#pragma once
// The high-resolution clock the program paces and measures with.
#include <windows.h>

namespace tk {

// Milliseconds on the performance counter, from an arbitrary start; only differences count.
inline double NowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

}  // namespace tk
