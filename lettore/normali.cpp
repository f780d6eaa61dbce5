/*
 * Tests a mesh's point normals against the faces that name each point, and drops those that
 * disagree. verifica_normali first gathers, per point, the senses its faces give, then feeds the
 * usable normals to a ContoNormali. The majority sense is known only once all are counted, so
 * dropping takes a further pass: a misfit becomes a zero vector, or the whole array is emptied.
 */
#include "normali.h"

#include <algorithm>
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

void ContoNormali::conta(V3 n, unsigned char versi) {
  if (date_ == 0) prima_ = n;
  uguali_ = uguali_ && scalare(n, prima_) >= COS_STESSA;
  ++date_;
  // A point whose faces disagree may carry both senses and add to both counts, so their sum can
  // exceed date_.
  diritte_ += (versi & DIRITTA) != 0;
  rovesce_ += (versi & ROVESCIA) != 0;
}

unsigned char ContoNormali::senso() const {
  return rovesce_ > diritte_ ? ROVESCIA : DIRITTA;
}

std::size_t ContoNormali::sbagliate() const {
  return date_ - (senso() == DIRITTA ? diritte_ : rovesce_);
}

bool ContoNormali::credibili() const {
  // Exactly half wrong still passes: with 5 of 10 fitting, 10 > 10 is false; with 4 fitting, 12 >
  // 10 rejects them all.
  if (2 * sbagliate() > date_) return false;
  return !(uguali_ && sbagliate() > 0);
}

void ContoNormali::riferisci(const char *cosa) const {
  if (sbagliate() == 0) return;
  const char *verso =
      senso() == ROVESCIA ? " (its faces run the other way round them)" : "";
  if (credibili()) {
    std::fprintf(stderr,
                 "%zu of the file's %zu %s%s point away from their faces: "
                 "the faces' own replace them\n",
                 sbagliate(), date_, cosa, verso);
    return;
  }
  std::fprintf(stderr,
               "%zu of the file's %zu %s point away from their faces%s: "
               "shaded as if the file gave none\n",
               sbagliate(), date_, cosa,
               uguali_ && date_ > 1 ? ", all of them one direction" : "");
}

void verifica_normali(Maglia &m) {
  if (m.normali.empty()) return;
  // Of each point: named by a face with an area, and the senses in which
  // it fits one.
  constexpr unsigned char NOMINATO = 4;
  std::vector<unsigned char> stato(m.npunti(), 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const V3 faccia = normale_newell(m, m.faccia(f), m.nangoli(f));
    if (!(lunghezza(faccia) > 0) || !std::isfinite(lunghezza(faccia))) continue;
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      const std::uint32_t p = m.faccia(f)[k];
      const double *q = &m.normali[3 * std::size_t(p)];
      // Only the sign of the product counts, so the normal needs no unit length yet.
      stato[p] |= NOMINATO | verso(V3{q[0], q[1], q[2]}, faccia);
    }
  }
  ContoNormali conto;
  for (std::size_t p = 0; p < m.npunti(); ++p) {
    const double *q = &m.normali[3 * p];
    V3 u;
    if ((stato[p] & NOMINATO) && normale_unitaria(q[0], q[1], q[2], u))
      conto.conta(u, stato[p]);
    else
      stato[p] = 0;
  }
  const unsigned char senso = conto.senso();
  // Points set to 0 above were never counted, and their normals stay as given here.
  for (std::size_t p = 0; p < m.npunti(); ++p)
    if ((stato[p] & NOMINATO) && !(stato[p] & senso))
      std::fill_n(&m.normali[3 * p], 3, 0.0);
  if (!conto.credibili()) m.normali.clear();
  conto.riferisci("point normals");
}

}  // namespace lettore
