// The surface the benchmarks measure: the built-in one, or a stand-in of
// the same size while the built-in declaration is still a placeholder.
#ifndef BENCH_SUPERFICIE_H
#define BENCH_SUPERFICIE_H

constexpr int FACCE_ATTESE = 2176;  // triangles of the built-in surface

// Declares the surface into slot 0 the way the program does at start.
// Returns false when the stand-in had to be used.
bool dichiara_superficie(void);

// The declaration that dichiara_superficie uses, for timing it alone.
void dichiarazione(void);

// "built-in" or "stand-in", for the benchmark context.
const char *nome_superficie(void);

#endif
