// The search box's filter at 100,000 entries, keystroke by keystroke as a user types, beside a
// bare scan of the same texts (each keyword and reply searched byte by byte for the typed
// bytes, without folding letters or minding character boundaries, the matching rows listed:
// the least any search through the texts costs). Also the one-off cost of indexing the thesaurus.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/thesaurus/keyword_view.h"
#include "app/thesaurus/search.h"
#include "app/thesaurus/thesaurus_model.h"
#include "bench/thesaurus/bench_timing.h"
#include "bench/thesaurus/generated_thesaurus.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "tests/support/wide_path.h"

using testsupport::W;

namespace {

struct Texts {
  std::vector<std::string> keywords;
  std::vector<std::vector<std::string>> replies;
};

// The rows whose texts hold the bytes.
std::vector<size_t> BareScan(const Texts& t, const std::string& typed) {
  std::vector<size_t> found;
  for (size_t i = 0; i < t.keywords.size(); ++i) {
    bool hit = t.keywords[i].find(typed) != std::string::npos;
    for (size_t k = 0; !hit && k < t.replies[i].size(); ++k) hit = t.replies[i][k].find(typed) != std::string::npos;
    if (hit) found.push_back(i);
  }
  return found;
}

}  // namespace

int main() {
  const int entries = 100000;
  CreateDirectoryA(".\\data", nullptr);
  const std::string path = ".\\data\\Thesaurus.db";
  if (!tk::WriteWholeFile(W(path), Thesaurus(entries))) {
    std::printf("could not write %s\n", path.c_str());
    return 1;
  }
  app::Thesaurus thesaurus;
  thesaurus.Load(W(path));
  Texts texts;
  for (std::string_view k : thesaurus.Keywords()) {
    texts.keywords.emplace_back(k);
    texts.replies.push_back(thesaurus.Replies(texts.keywords.back()));
  }
  app::SearchIndex index, none;
  std::vector<double> builds;
  for (int i = 0; i < 5; ++i) {
    double t0 = NowMs();
    app::IndexThesaurus(thesaurus, index);
    builds.push_back(NowMs() - t0);
  }
  std::vector<double> reads;
  for (int i = 0; i < 5; ++i) {
    double t0 = NowMs();
    size_t n = 0;
    for (std::string_view k : thesaurus.Keywords()) n += thesaurus.Replies(std::string(k)).size();
    reads.push_back(NowMs() - t0);
    if (n == 0) std::printf("no replies\n");
  }
  std::printf("%d entries; indexing them once: %.1f ms, beside reading every entry's replies: %.1f ms (medians of 5)\n\n",
              entries, Median(builds), Median(reads));
  std::printf("%-22s %8s %10s %10s %7s\n", "typed so far", "rows", "filter ms", "bare ms", "ratio");
  // What users type: a reply's words, a keyword's number, letters of either case (the
  // generated replies hold runs of "x"), a text found nowhere.
  const char* typings[] = {"请问有什么", "关键词12345", "XXXX", "稍等片刻", "没有的词"};
  double worst = 0, worstRatio = 0;
  for (const char* typing : typings) {
    const std::string whole = typing;
    for (size_t end = 0; end < whole.size();) {
      end += tk::CharLength936(whole.data(), whole.size(), end);
      const std::string typed = whole.substr(0, end);
      size_t rows = 0, bare = 0;
      auto [filter, scan] = Paired(
          7, [] {}, [&] { rows = app::ComposeRows(index, none, typed).size(); }, [&] { bare = BareScan(texts, typed).size(); });
      std::printf("%-22s %8zu %10.2f %10.2f %7.2f\n", typed.c_str(), rows, filter, scan, filter / scan);
      if (filter > worst) worst = filter;
      if (filter / scan > worstRatio) worstRatio = filter / scan;
      (void)bare;
    }
  }
  std::printf("\nslowest keystroke %.2f ms (goal 50 ms), largest ratio to the bare scan %.2f (goal 1.5)\n", worst,
              worstRatio);
  return 0;
}
