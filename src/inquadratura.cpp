// The thumbnail's framing, worked out as GL projects the points.
#include "inquadratura.h"

#include <algorithm>
#include <cmath>

#include "vista.h"

namespace {

// Smaller than this, a box is a point.
constexpr double LATO_MINIMO = 1e-12;

}  // namespace

Inquadratura inquadra(const Punto *punti, int n, double aspetto,
                      double margine) {
  // gluPerspective's x and y factors, then the division by the depth.
  const double f = 1.0 / std::tan(CAMPO_VISIVO * M_PI / 360.0);
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < n; i++) {
    const double *c = punti[i].coord;
    const double profondita = DISTANZA_OCCHIO - c[2];
    if (!(profondita > 0.0)) continue;
    const double x = f / aspetto * c[0] / profondita;
    const double y = f * c[1] / profondita;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  const double lato = std::max(x1 - x0, y1 - y0);
  if (!(lato > LATO_MINIMO)) return {1.0, 0.0, 0.0};
  const double scala = (2.0 - margine) / lato;
  return {scala, -scala * (x0 + x1) / 2.0, -scala * (y0 + y1) / 2.0};
}
