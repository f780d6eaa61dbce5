#include "saldatura.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "geometria.h"

namespace lettore {

namespace {

// Two file normals at one position closer than this (its cosine) are
// one direction: files write normals to a few digits, and a seam of the
// texture repeats a point with the same normal.
const double COS_STESSA_NORMALE = std::cos(1.0 * M_PI / 180);

void riduci_scala(Maglia &m) {
  // std::max passes over a NaN as fmax would, without its checks.
  double massimo = 0;
  for (double x : m.posizioni) massimo = std::max(massimo, std::fabs(x));
  esigi_punti_distinti(massimo != 0);
  int esponente;
  std::frexp(massimo, &esponente);
  // A product by a power of two rounds as ldexp does, and costs far less,
  // where the power is a double itself (always but for tiny surfaces).
  int potenza = -esponente;
  if (potenza >= DBL_MIN_EXP - DBL_MANT_DIG && potenza < DBL_MAX_EXP) {
    double fattore = std::ldexp(1.0, potenza);
    // + 0.0 makes -0 into +0, which welding must take as the same.
    for (double &x : m.posizioni) x = x * fattore + 0.0;
  } else {
    for (double &x : m.posizioni) x = std::ldexp(x, potenza) + 0.0;
  }
}

// The distinct unit normals of each welded point, in the order of the
// points: the raw points are sorted by the point they weld into, and
// each one's normal joins the first direction of that point it matches.
void salda_normali(Maglia &m, const std::vector<unsigned> &mappa,
                   std::size_t unici) {
  std::vector<std::uint32_t> inizi(unici + 1, 0), ordine(mappa.size());
  for (unsigned j : mappa) ++inizi[j + 1];
  for (std::size_t j = 0; j < unici; ++j) inizi[j + 1] += inizi[j];
  std::vector<std::uint32_t> pieno(inizi.begin(), inizi.end() - 1);
  for (std::size_t i = 0; i < mappa.size(); ++i)
    ordine[pieno[mappa[i]]++] = static_cast<std::uint32_t>(i);
  std::vector<double> normali;
  std::vector<std::uint32_t> di;
  for (std::size_t j = 0; j < unici; ++j) {
    std::size_t prima = di.size();
    for (std::uint32_t k = inizi[j]; k < inizi[j + 1]; ++k) {
      const double *q = &m.normali[3 * ordine[k]];
      V3 n{q[0], q[1], q[2]};
      double l = lunghezza(n);
      if (!(l > 0) || !std::isfinite(l)) continue;
      n = n * (1 / l);
      bool nuova = true;
      for (std::size_t c = prima; c < di.size() && nuova; ++c)
        nuova = scalare(n, V3{normali[3 * c], normali[3 * c + 1],
                              normali[3 * c + 2]}) < COS_STESSA_NORMALE;
      if (!nuova) continue;
      normali.insert(normali.end(), {n.x, n.y, n.z});
      di.push_back(static_cast<std::uint32_t>(j));
    }
  }
  m.normali = std::move(normali);
  m.normali_di = std::move(di);
}

bool stesso_colore(const float *a, const float *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Whether every raw point welded into one keeps that one's colour.
bool colori_concordi(const Maglia &m, const std::vector<unsigned> &mappa,
                     std::size_t unici) {
  std::vector<std::uint32_t> primo(unici, NESSUN_PUNTO);
  for (std::size_t i = 0; i < mappa.size(); ++i) {
    std::uint32_t &p = primo[mappa[i]];
    if (p == NESSUN_PUNTO)
      p = static_cast<std::uint32_t>(i);
    else if (!stesso_colore(&m.colori_punti[3 * p], &m.colori_punti[3 * i]))
      return false;
  }
  return true;
}

// The file's point colours for the welded points: one each where every
// position has one colour (most files); otherwise the distinct pairs of
// welded point and colour, and each corner's among them, read while the
// corners still name the raw points.
void salda_colori(Maglia &m, const std::vector<unsigned> &mappa,
                  std::size_t unici) {
  const std::size_t n = mappa.size();
  std::vector<float> colori;
  if (colori_concordi(m, mappa, unici)) {
    colori.resize(3 * unici);
    meshopt_remapVertexBuffer(colori.data(), m.colori_punti.data(), n,
                              3 * sizeof(float), mappa.data());
    m.colori_punti = std::move(colori);
    return;
  }
  const meshopt_Stream flussi[] = {
      {mappa.data(), sizeof(unsigned), sizeof(unsigned)},
      {m.colori_punti.data(), 3 * sizeof(float), 3 * sizeof(float)}};
  std::vector<unsigned> varianti(n);
  const std::size_t distinte = meshopt_generateVertexRemapMulti(
      varianti.data(), nullptr, n, n, flussi, 2);
  colori.resize(3 * distinte);
  meshopt_remapVertexBuffer(colori.data(), m.colori_punti.data(), n,
                            3 * sizeof(float), varianti.data());
  m.colori_punti = std::move(colori);
  m.colori_angoli.resize(m.angoli.size());
  for (std::size_t c = 0; c < m.angoli.size(); ++c)
    m.colori_angoli[c] = varianti[m.angoli[c]];
}

}  // namespace

void salda(Maglia &m) {
  riduci_scala(m);
  std::size_t n = m.npunti();
  std::vector<unsigned> mappa(n);
  std::size_t unici = meshopt_generateVertexRemap(
      mappa.data(), nullptr, n, m.posizioni.data(), n, 3 * sizeof(double));
  std::vector<double> saldate(3 * unici);
  meshopt_remapVertexBuffer(saldate.data(), m.posizioni.data(), n,
                            3 * sizeof(double), mappa.data());
  m.posizioni = std::move(saldate);
  if (!m.colori_punti.empty()) salda_colori(m, mappa, unici);
  for (std::uint32_t &a : m.angoli) a = mappa[a];
  if (!m.normali.empty()) salda_normali(m, mappa, unici);
}

}  // namespace lettore
