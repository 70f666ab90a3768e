// Where the idle program's private memory goes: stages of loading a thesaurus as the program
// does, each named on the output; bench/startup/memory.sh reads the resident anonymous memory
// after each one.
// usage: bench_memory_stages THESAURUS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/files.h"
#include "toolkit/base/ini_file.h"
#include "toolkit/base/text.h"

namespace {

// The stage's name, then a wait for a line on the input: the script reading this process's
// memory from outside answers once it has read it (Wine opens files through its server, so
// this process cannot read its own figures).
void Stage(const char* name) {
  std::printf("%s\n", name);
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::wstring path = tk::WideFrom936(argv[1]);
  Stage("start");
  {
    std::string bytes = tk::ReadWholeFile(path);
    Stage("the file's bytes");
    tk::IniFile ini(std::move(bytes));
    Stage("the INI engine over them");
    const std::vector<std::string_view> rows = app::KeywordViewsOfBytes(ini.Pieces().front());
    Stage("the keyword rows");
  }
  Stage("all freed");
  app::Thesaurus model;
  model.Load(path);
  Stage(("the thesaurus model, " + std::to_string(model.Keywords().size()) + " rows").c_str());
  return 0;
}
