#include "raddrizzamento.h"

#include <strings.h>

#include <cstddef>

#include "alto.h"

namespace lettore {

namespace {

// A turn that only swaps and negates coordinates: coordinate k of the
// turned point is segno[k] times coordinate da[k] of the file's, exact in
// floating point.
struct Giro {
  int da[3];
  double segno[3];
};

static_assert(flusso::asse_di("+X") == ALTO_PIU_X &&
                  flusso::asse_di("-y") == ALTO_MENO_Y &&
                  flusso::asse_di("-Z") == ALTO_MENO_Z &&
                  ALTO_MENO_Z + 1 == flusso::NUMERO_ASSI,
              "Alto numbers the axes as the command line names them");

// For each axis of Alto, the turn that takes it to +y; each has
// determinant +1.
constexpr Giro GIRI[] = {
    {{1, 0, 2}, {-1, 1, 1}},   // +x up: (x, y, z) to (-y, x, z)
    {{1, 0, 2}, {1, -1, 1}},   // -x up: to (y, -x, z)
    {{0, 1, 2}, {1, 1, 1}},    // +y up: as it is
    {{0, 1, 2}, {1, -1, -1}},  // -y up: to (x, -y, -z)
    {{0, 2, 1}, {1, 1, -1}},   // +z up: to (x, z, -y)
    {{0, 2, 1}, {1, -1, 1}},   // -z up: to (x, -z, y)
};

void gira(std::vector<double> &v, const Giro &g) {
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    const double p[3] = {v[i], v[i + 1], v[i + 2]};
    for (int k = 0; k < 3; ++k) v[i + k] = g.segno[k] * p[g.da[k]];
  }
}

bool z_in_alto(Formato formato, const char *estensione) {
  if (formato == FORMATO_STL) return true;
  if (formato != FORMATO_ALTRO || estensione == nullptr) return false;
  return strcasecmp(estensione, "3mf") == 0 ||
         strcasecmp(estensione, "amf") == 0;
}

}  // namespace

Alto alto_del_file(Alto chiesto, Formato formato, const char *estensione) {
  if (chiesto != ALTO_DEL_FORMATO) return chiesto;
  return z_in_alto(formato, estensione) ? ALTO_PIU_Z : ALTO_PIU_Y;
}

void raddrizza(Maglia &m, Alto alto) {
  if (alto == ALTO_DEL_FORMATO || alto == ALTO_PIU_Y) return;
  const Giro &g = GIRI[alto];
  gira(m.posizioni, g);
  gira(m.normali, g);
}

}  // namespace lettore
