// A torus of triangles on a grid of giri × sezioni quads, each quad cut
// in two: the test surface of the benchmarks, at whatever size they ask
// (a million triangles for the files, the store's capacity for the
// frame). Point (i, j) is at angle i along the ring and j around the
// tube; the grid closes on itself, so every point is shared and the mesh
// is already indexed, as a real exported file is.
#ifndef BENCH_TORO_H
#define BENCH_TORO_H

#include <cmath>

struct Toro {
  int giri;       // quads along the ring
  int sezioni;    // quads around the tube
  double anello;  // radius of the ring
  double tubo;    // radius of the tube
};

inline int punti_toro(const Toro &t) {
  return t.giri * t.sezioni;
}
inline int triangoli_toro(const Toro &t) {
  return 2 * t.giri * t.sezioni;
}

// Position and outward unit normal of point k.
inline void punto_toro(const Toro &t, int k, double posizione[3],
                       double normale[3]) {
  const double pi = 3.14159265358979323846;
  const double u = 2.0 * pi * (k / t.sezioni) / t.giri;
  const double v = 2.0 * pi * (k % t.sezioni) / t.sezioni;
  normale[0] = std::cos(v) * std::cos(u);
  normale[1] = std::cos(v) * std::sin(u);
  normale[2] = std::sin(v);
  const double dal_centro = t.anello + t.tubo * std::cos(v);
  posizione[0] = dal_centro * std::cos(u);
  posizione[1] = dal_centro * std::sin(u);
  posizione[2] = t.tubo * normale[2];
}

// The corners of triangle f, wound counter-clockwise seen from outside.
inline void triangolo_toro(const Toro &t, int f, int vertici[3]) {
  const int quad = f / 2, i = quad / t.sezioni, j = quad % t.sezioni;
  const int i1 = (i + 1) % t.giri, j1 = (j + 1) % t.sezioni;
  const int a = i * t.sezioni + j, b = i1 * t.sezioni + j,
            c = i1 * t.sezioni + j1, d = i * t.sezioni + j1;
  const int primo[3] = {a, b, c}, secondo[3] = {a, c, d};
  for (int k = 0; k < 3; k++) vertici[k] = f % 2 ? secondo[k] : primo[k];
}

#endif
