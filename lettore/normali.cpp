#include "normali.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "saldatura.h"

namespace lettore {

namespace {

// Two of the file's normals closer than this (its cosine) are one
// direction, as the weld takes them.
const double COS_STESSA = std::cos(1.0 * M_PI / 180);

}  // namespace

void ContoNormali::conta(V3 n, bool giusta) {
  if (date_ == 0) prima_ = n;
  uguali_ = uguali_ && scalare(n, prima_) >= COS_STESSA;
  ++date_;
  sbagliate_ += !giusta;
}

bool ContoNormali::credibili() const {
  if (2 * sbagliate_ > date_) return false;
  return !(uguali_ && sbagliate_ > 0);
}

void ContoNormali::riferisci(const char *cosa) const {
  if (sbagliate_ == 0) return;
  if (credibili()) {
    std::fprintf(stderr,
                 "%zu of the file's %zu %s point away from their faces: "
                 "the faces' own replace them\n",
                 sbagliate_, date_, cosa);
    return;
  }
  std::fprintf(stderr,
               "%zu of the file's %zu %s point away from their faces%s: "
               "shaded as if the file gave none\n",
               sbagliate_, date_, cosa,
               uguali_ && date_ > 1 ? ", all of them one direction" : "");
}

void verifica_normali(Maglia &m) {
  if (m.normali.empty()) return;
  // Of each point: named by a face with an area, and agreeing with one.
  constexpr unsigned char NOMINATO = 1, CONCORDE = 2;
  std::vector<unsigned char> stato(m.npunti(), 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const V3 faccia = normale_newell(m, m.faccia(f), m.nangoli(f));
    if (!(lunghezza(faccia) > 0) || !std::isfinite(lunghezza(faccia))) continue;
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      const std::uint32_t p = m.faccia(f)[k];
      const double *q = &m.normali[3 * std::size_t(p)];
      stato[p] |= NOMINATO;
      if (concorde(V3{q[0], q[1], q[2]}, faccia)) stato[p] |= CONCORDE;
    }
  }
  ContoNormali conto;
  for (std::size_t p = 0; p < m.npunti(); ++p) {
    double *q = &m.normali[3 * p];
    V3 u;
    if (!(stato[p] & NOMINATO) || !normale_unitaria(q[0], q[1], q[2], u))
      continue;
    const bool giusta = stato[p] & CONCORDE;
    conto.conta(u, giusta);
    if (!giusta) q[0] = q[1] = q[2] = 0;
  }
  if (!conto.credibili()) m.normali.clear();
  conto.riferisci("point normals");
}

}  // namespace lettore
