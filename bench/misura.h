// How the benchmarks measure: every benchmark reports its fastest and
// slowest repetition beside the median, and things to be compared run in
// turn inside one benchmark, so that whatever else the machine does falls
// on all of them alike.
#ifndef BENCH_MISURA_H
#define BENCH_MISURA_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "curvalia.h"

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

struct Fase {
  const char *nome;  // the counter that reports it, in microseconds
  void (*esegui)(void);
};

// Runs every phase once per iteration, starting each iteration one phase
// further on, and reports the mean wall time of each phase as a counter.
template <int N>
void a_turno(benchmark::State &state, const Fase (&fasi)[N]) {
  using Orologio = std::chrono::steady_clock;
  double secondi[N] = {};
  int primo = 0;
  for (auto _ : state) {
    for (int k = 0; k < N; k++) {
      const int f = (primo + k) % N;
      const Orologio::time_point inizio = Orologio::now();
      fasi[f].esegui();
      secondi[f] +=
          std::chrono::duration<double>(Orologio::now() - inizio).count();
    }
    primo = (primo + 1) % N;
  }
  for (int f = 0; f < N; f++)
    state.counters[fasi[f].nome] =
        1e6 * secondi[f] / double(state.iterations());
}

// What slot 0 holds, for the context of every report.
inline std::string superficie(void) {
  const Poliedro &p = ElencoPoliedri[0];
  return std::to_string(p.npunti) + " points, " + std::to_string(p.nfacce) +
         " faces, smooth " + std::to_string(p.smussato);
}

#endif
