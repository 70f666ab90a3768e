// Makes one engine call named on its command line and exits 0 when it returns.
#include <windows.h>

#include <cstring>

#include "updater/download/engine_binding.h"

int main(int argc, char** argv) {
  const char* call = argc > 1 ? argv[1] : "";
  if (std::strcmp(call, "init") == 0) upd::EngineInit();
  if (std::strcmp(call, "start") == 0) upd::EngineStartTask(1);
  if (std::strcmp(call, "query") == 0) upd::EngineQueryTaskInfo(1, 0);
  return 0;
}
