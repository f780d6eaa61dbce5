// A torus of toro.h as a reader sends its surface as drawn: the payload
// of a RECORD_INTERA or RECORD_GROSSOLANA record, in the same frame,
// winding and normals as the store's torus of toro_letto.h, written
// straight into memory, so that a benchmark can give a slot a whole
// surface of millions of triangles without reading any file.
#ifndef BENCH_TORO_INTERO_H
#define BENCH_TORO_INTERO_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "flusso.h"
#include "toro.h"

// Smooth, with no colour: its points are the grid's, each triangle's
// three sides are its edge lines.
inline flusso::TestataIntera testata_toro(const Toro &t) {
  const std::uint32_t triangoli = std::uint32_t(triangoli_toro(t));
  return {std::uint32_t(punti_toro(t)),
          triangoli,
          3 * triangoli,
          0,
          triangoli,
          3 * triangoli,
          0};
}

inline std::size_t byte_toro_intero(const Toro &t) {
  return std::size_t(flusso::byte_intera(testata_toro(t)));
}

// The wire's little-endian 4-byte numbers, at dati, which moves on.
inline void scrivi_u32(unsigned char *&dati, std::uint32_t v) {
  for (int k = 0; k < 4; k++) *dati++ = static_cast<unsigned char>(v >> 8 * k);
}

inline void scrivi_f32(unsigned char *&dati, double x) {
  const float f = float(x);
  std::uint32_t bit;
  std::memcpy(&bit, &f, 4);
  scrivi_u32(dati, bit);
}

// byte_toro_intero(t) bytes at dati.
inline void scrivi_toro_intero(const Toro &t, unsigned char *dati) {
  const flusso::TestataIntera testa = testata_toro(t);
  for (std::uint32_t v :
       {testa.npunti, testa.ntriangoli, testa.nspigoli, testa.colorata,
        testa.triangoli_senza_colore, testa.spigoli_senza_colore, testa.segni})
    scrivi_u32(dati, v);
  unsigned char *normali = dati + 12 * std::size_t(testa.npunti);
  for (int k = 0; k < punti_toro(t); k++) {
    double p[3], n[3];
    punto_toro(t, k, p, n);
    for (int c = 0; c < 3; c++) {
      scrivi_f32(dati, p[c]);
      scrivi_f32(normali, -n[c]);
    }
  }
  dati = normali;
  unsigned char *spigoli = dati + 12 * std::size_t(testa.ntriangoli);
  for (int f = 0; f < triangoli_toro(t); f++) {
    int v[3];
    triangolo_toro(t, f, v);
    const std::uint32_t a = std::uint32_t(v[0]), b = std::uint32_t(v[2]),
                        c = std::uint32_t(v[1]);
    for (std::uint32_t i : {a, b, c}) scrivi_u32(dati, i);
    for (std::uint32_t i : {a, b, b, c, c, a}) scrivi_u32(spigoli, i);
  }
}

#endif
