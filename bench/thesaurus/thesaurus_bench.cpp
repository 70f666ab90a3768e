// Thesaurus store figures on generated thesauri, each beside a baseline from the same run:
// loading the thesaurus into memory beside reading and splitting the file; selecting an entry
// beside its floor, a hash table of every entry's "回答" value built beforehand and the value
// split at "|:|"; saving and adding an entry beside the floor of any save (the whole file written
// from memory, flushed and renamed over the old one); and the spread of the 100 ms pumped wait.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/ui/wait_pumped.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "bench/thesaurus/bench_timing.h"
#include "bench/thesaurus/generated_thesaurus.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "tests/support/wide_path.h"

using testsupport::W;

namespace {

void Row(const char* size, const char* figure, double value, double baseline, const char* baselineName) {
  std::printf("%-8s %-34s %10.2f %10.2f %-22s %7.2f\n", size, figure, value, baseline, baselineName, value / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  int waits = argc > 1 ? std::atoi(argv[1]) : 50;
  CreateDirectoryA(".\\data", nullptr);
  const std::string path = ".\\data\\Thesaurus.db";
  std::printf("%-8s %-34s %10s %10s %-22s %7s\n", "entries", "figure", "ms", "base ms", "baseline", "ratio");
  for (int entries : {1000, 20000, 100000}) {
    const std::string text = Thesaurus(entries);
    if (!tk::WriteWholeFile(W(path), text)) {
      std::printf("could not write %s\n", path.c_str());
      return 1;
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    const int runs = entries >= 100000 ? 5 : 11;
    char size[32];
    std::snprintf(size, sizeof size, "%d", entries);
    const std::string target = Keyword(entries - 2);  // near the end: the longest lookup
    const std::string typed = app::UnescapeKeyword(target);
    int n = 0;
    auto nothing = [] {};
    app::Thesaurus model;
    auto list = Paired(runs, nothing, [&] { model.Load(W(path)); },
                       [&] { app::SplitLines(tk::BytesToText(tk::ReadWholeFile(W(path)))); });
    if (model.Keywords().size() != static_cast<size_t>(entries)) {
      std::printf("wrong keyword count %u\n", static_cast<unsigned>(model.Keywords().size()));
      return 1;
    }
    char label[64];
    std::snprintf(label, sizeof label, "read+split (%.1f MB)", static_cast<double>(text.size()) / 1048576.0);
    Row(size, "load into memory", list.first, list.second, label);

    // The floor of a selection: the value looked up in a table made beforehand, then split.
    std::unordered_map<std::string, std::string> values;
    for (std::string_view keyword : model.Keywords()) values.emplace(keyword, model.ReplyValue(std::string(keyword)));
    std::vector<std::string> split;
    auto bareLookup = [&] {
      const std::string& value = values.at(target);
      split.clear();
      for (size_t at = 0;;) {
        size_t next = value.find("|:|", at);
        split.push_back(value.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 3;
      }
    };
    // A selection takes microseconds: the figures of this row are in microseconds.
    auto selected = Paired(runs * 20, nothing, [&] { model.Replies(target); }, bareLookup);
    Row(size, "select entry (us, not ms)", selected.first * 1000, selected.second * 1000, "hash lookup + split");

    std::string current;
    auto floorSave = [&] {
      tk::WriteFileDurably(W(".\\data\\floor.saving"), current);
      MoveFileExA(".\\data\\floor.saving", ".\\data\\floor.db", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    };
    auto readCurrent = [&] { current = tk::ReadWholeFile(W(path)); };
    auto saved = Paired(runs, readCurrent, [&] { model.SaveEntry(typed, {"改过的回复" + std::to_string(n++), "第二条"}, nullptr); },
                        floorSave);
    Row(size, "save entry", saved.first, saved.second, "write+flush+rename");
    auto added = Paired(runs, readCurrent, [&] { model.SaveEntry("新词条" + std::to_string(n++), {"回复"}, nullptr); },
                        floorSave);
    Row(size, "add one entry", added.first, added.second, "write+flush+rename");
    if (app::ReadReplies(W(path), target).size() != 2 || app::ReadKeywordList(W(path)).size() != static_cast<size_t>(entries + runs)) {
      std::printf("save did not take\n");
      return 1;
    }
  }
  std::printf("(goals: adding one entry within 1.3 times write+flush+rename)\n");


  std::vector<double> durations;
  for (int i = 0; i < waits; ++i) {
    double start = NowMs();
    tk::WaitPumped(100, 1, 0);
    durations.push_back(NowMs() - start);
  }
  std::printf("\nWaitPumped(100, 1, 0) over %d waits: median %.2f ms, p10 %.2f ms, p90 %.2f ms "
              "(goal: median within 5 ms of 100 ms; median/100 = %.3f)\n",
              waits, Percentile(durations, 0.5), Percentile(durations, 0.1), Percentile(durations, 0.9),
              Percentile(durations, 0.5) / 100.0);
  return 0;
}
