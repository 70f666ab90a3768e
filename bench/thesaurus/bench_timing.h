#pragma once
// Timing helpers of the thesaurus benchmarks.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/clock.h"

inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

inline double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// Medians of the figure and of its baseline, measured alternately so that both see the same
// state of the machine. `before` runs untimed ahead of each measurement.
template <typename Before, typename Figure, typename Baseline>
std::pair<double, double> Paired(int runs, Before before, Figure figure, Baseline baseline) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    before();
    double t0 = NowMs();
    figure();
    double t1 = NowMs();
    before();
    double t2 = NowMs();
    baseline();
    double t3 = NowMs();
    a.push_back(t1 - t0);
    b.push_back(t3 - t2);
  }
  return {Median(a), Median(b)};
}
