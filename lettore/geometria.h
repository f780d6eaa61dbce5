// Three-vectors in double precision, for the reader's geometry.
#ifndef LETTORE_GEOMETRIA_H
#define LETTORE_GEOMETRIA_H

#include <cmath>
#include <cstdint>

#include "maglia.h"

namespace lettore {

struct V3 {
  double x, y, z;
};

inline V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline double scalare(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 vettoriale(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double lunghezza(V3 a) {
  return std::sqrt(scalare(a, a));
}

inline V3 punto(const Maglia &m, std::uint32_t i) {
  const double *p = m.punto(i);
  return {p[0], p[1], p[2]};
}

// Twice the area vector of a polygon (Newell's rule): right for any planar
// outline, convex or not, and a fair plane for one that is not planar.
inline V3 normale_newell(const Maglia &m, const std::uint32_t *c,
                         std::size_t n) {
  V3 s{0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    V3 a = punto(m, c[i]), b = punto(m, c[(i + 1) % n]);
    s = s + V3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
               (a.x - b.x) * (a.y + b.y)};
  }
  return s;
}

}  // namespace lettore

#endif
