// The built-in surface's first frame as static arrays, written at build
// time by esporta_triangoli.
#ifndef BENCH_TRIANGOLI_SUPERFICIE_H
#define BENCH_TRIANGOLI_SUPERFICIE_H

#include "frame_minimo.h"

extern const Lotto LOTTO_SUPERFICIE;

#endif
