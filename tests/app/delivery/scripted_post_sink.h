#pragma once
// The delivery unit tests' stand-in for the program's post sink (app::PostToChatWindow): it
// posts as the shipped sink does unless a script tells it to refuse, with the error Windows
// gives. Wine refuses neither: its posted-message queues have no limit (Windows refuses the
// 10,001st message with ERROR_NOT_ENOUGH_QUOTA) and it has no integrity levels (Windows
// refuses posts to a window of higher rights with ERROR_ACCESS_DENIED).
#include <windows.h>

namespace scripted_sink {

struct Script {
  DWORD error = 0;      // 0: refuse nothing
  int refuseEvery = 0;  // refuse every n-th call (a retry is a call of its own); 0: every call
};

extern Script script;
extern int refused;  // calls refused since the script was set

// Sets the script for the scope; posts normally again afterwards.
class Scope {
public:
  explicit Scope(Script s) {
    script = s;
    refused = 0;
  }
  ~Scope() { script = Script{}; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace scripted_sink
