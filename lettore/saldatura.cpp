#include "saldatura.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometria.h"

namespace lettore {

namespace {

// File normals further apart than this at one position mark a crease.
const double COS_PIEGA_NORMALI = std::cos(30.0 * M_PI / 180);
// The share of welded points with creased normals above which the file
// is taken to show sharp edges rather than a few stray normals.
constexpr double QUOTA_PIEGHE = 0.02;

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

NormaliFile salda_normali(Maglia &m, const std::vector<unsigned> &mappa,
                          std::size_t unici) {
  std::vector<double> somme(3 * unici, 0.0), prime(3 * unici, 0.0);
  std::vector<char> vista(unici, 0), piegata(unici, 0);
  bool qualcuna = false;
  for (std::size_t i = 0; i < mappa.size(); ++i) {
    V3 n{m.normali[3 * i], m.normali[3 * i + 1], m.normali[3 * i + 2]};
    double l = lunghezza(n);
    if (!(l > 0) || !std::isfinite(l)) continue;
    n = n * (1 / l);
    qualcuna = true;
    unsigned j = mappa[i];
    V3 p{prime[3 * j], prime[3 * j + 1], prime[3 * j + 2]};
    if (!vista[j]) {
      vista[j] = 1;
      prime[3 * j] = n.x, prime[3 * j + 1] = n.y, prime[3 * j + 2] = n.z;
    } else if (scalare(p, n) < COS_PIEGA_NORMALI) {
      piegata[j] = 1;
    }
    somme[3 * j] += n.x, somme[3 * j + 1] += n.y, somme[3 * j + 2] += n.z;
  }
  std::size_t pieghe = 0;
  for (char p : piegata) pieghe += p;
  m.normali.clear();
  if (!qualcuna) return NORMALI_ASSENTI;
  if (pieghe > QUOTA_PIEGHE * static_cast<double>(unici))
    return NORMALI_DISCORDI;
  m.normali = std::move(somme);
  return NORMALI_CONCORDI;
}

}  // namespace

NormaliFile salda(Maglia &m) {
  riduci_scala(m);
  std::size_t n = m.npunti();
  std::vector<unsigned> mappa(n);
  std::size_t unici = meshopt_generateVertexRemap(
      mappa.data(), nullptr, n, m.posizioni.data(), n, 3 * sizeof(double));
  std::vector<double> saldate(3 * unici);
  meshopt_remapVertexBuffer(saldate.data(), m.posizioni.data(), n,
                            3 * sizeof(double), mappa.data());
  m.posizioni = std::move(saldate);
  for (std::uint32_t &a : m.angoli) a = mappa[a];
  if (m.normali.empty()) return NORMALI_ASSENTI;
  return salda_normali(m, mappa, unici);
}

}  // namespace lettore
