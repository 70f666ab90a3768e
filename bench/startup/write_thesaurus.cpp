// Writes the generated thesaurus of the thesaurus benchmarks with the given number of entries.
// usage: bench_write_thesaurus ENTRIES FILE
#include <cstdio>
#include <cstdlib>

#include "bench/thesaurus/generated_thesaurus.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_write_thesaurus ENTRIES FILE\n");
    return 2;
  }
  const std::string text = Thesaurus(std::atoi(argv[1]));
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
