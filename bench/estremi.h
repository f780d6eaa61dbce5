// Every benchmark reports its fastest and slowest repetition beside the
// median, so the table shows how far the runs spread.
#ifndef BENCH_ESTREMI_H
#define BENCH_ESTREMI_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline double minimo(const std::vector<double> &v) {
  return *std::min_element(v.begin(), v.end());
}

inline double massimo(const std::vector<double> &v) {
  return *std::max_element(v.begin(), v.end());
}

// For BENCHMARK(...)->Apply(con_estremi).
inline void con_estremi(benchmark::internal::Benchmark *b) {
  b->ComputeStatistics("min", minimo)
      ->ComputeStatistics("max", massimo)
      ->UseRealTime();
}

#endif
