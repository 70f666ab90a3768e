// Thesaurus store figures on generated thesauri, each beside a baseline from the same run:
// the keyword list beside reading and splitting the file, selecting and saving an entry
// beside the bare profile calls they rest on, and the spread of the 100 ms pumped wait.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/wait_pumped.h"
#include "app/thesaurus/store.h"
#include "bench/thesaurus/bench_timing.h"
#include "bench/thesaurus/generated_thesaurus.h"
#include "toolkit/files.h"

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
    if (!tk::WriteWholeFile(path, text)) {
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
    auto save = [&] { app::SaveEntry(path, typed, {"改过的回复" + std::to_string(n++), "第二条"}); };
    auto select = [&] { app::ReadReplies(path, target); };
    auto bareRead = [&] {
      static char value[10240];
      GetPrivateProfileStringA(target.c_str(), "回答", "", value, sizeof value, path.c_str());
    };
    auto bareWrite = [&] {
      WritePrivateProfileStringA(target.c_str(), "回答", ("改过的回复" + std::to_string(n++) + "|:|第二条").c_str(),
                                 path.c_str());
    };

    size_t listCount = 0;
    auto list = Paired(runs, nothing, [&] { listCount = app::ReadKeywordList(path).size(); },
                       [&] { app::SplitLines(tk::BytesToText(tk::ReadWholeFile(path))); });
    if (listCount != static_cast<size_t>(entries)) {
      std::printf("wrong keyword count %u\n", static_cast<unsigned>(listCount));
      return 1;
    }
    char label[64];
    std::snprintf(label, sizeof label, "read+split (%.1f MB)", static_cast<double>(text.size()) / 1048576.0);
    Row(size, "keyword list", list.first, list.second, label);

    // The profile functions parse a file afresh while it is less than about two seconds old:
    // a selection right after a save pays for a parse, later ones find it parsed.
    auto fresh = Paired(runs, save, select, bareRead);
    Row(size, "select entry right after a save", fresh.first, fresh.second, "bare profile read");
    Sleep(2300);
    select();
    auto settled = Paired(runs, nothing, select, bareRead);
    Row(size, "select entry, file settled", settled.first, settled.second, "bare profile read");
    auto saved = Paired(runs, nothing, save, bareWrite);
    Row(size, "save entry", saved.first, saved.second, "bare profile write");
    if (app::ReadReplies(path, target).size() != 2) {
      std::printf("save did not take\n");
      return 1;
    }
  }
  std::printf("(goal: selecting and saving under 50 ms at 20,000 entries)\n");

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
