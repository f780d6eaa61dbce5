// The store's worth of torus as a reader sends it, so that a benchmark
// can fill slots 1 to 3 the way the viewer fills them from files, without
// reading any.
#ifndef BENCH_TORO_LETTO_H
#define BENCH_TORO_LETTO_H

#include "capacita.h"
#include "decodifica.h"
#include "funzioni_file.h"
#include "toro.h"

// The torus a reader's frame holds: about the origin, radius 1.
inline Toro toro_come_letto(int giri, int sezioni) {
  return {giri, sezioni, 1.0 / 1.4, 0.4 / 1.4};
}

// A smooth torus of 4000 triangles on 2000 points, the counts a reader
// leaves of a 1M-triangle torus: toro_come_letto, wound and with its
// normals facing into the solid.
inline void prepara_toro_letto(flusso::SuperficieLetta &s) {
  const Toro t = toro_come_letto(50, 40);
  s.npunti = s.punti_file = punti_toro(t);
  s.nfacce = s.facce_file = triangoli_toro(t);
  s.smussato = 1;
  s.colorata = s.semplificata = 0;
  s.errore = 0.0;
  for (int k = 0; k < s.npunti; k++) {
    double *n = s.punti[k].normale;
    punto_toro(t, k, s.punti[k].coord, n);
    for (int c = 0; c < 3; c++) n[c] = -n[c];
  }
  for (int f = 0; f < s.nfacce; f++) {
    int v[3];
    triangolo_toro(t, f, v);
    s.facce[f] = {3, {v[0], v[2], v[1]}, 0, {0.0f, 0.0f, 0.0f}};
  }
}

// Declares it into slots 1 to 3 as the viewer declares a file's surface.
inline void riempi_store(const flusso::SuperficieLetta &s) {
  for (int slot = 1; slot < MAX_POLIEDRI; slot++) dichiara_superficie(slot, s);
}

#endif
