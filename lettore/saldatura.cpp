#include "saldatura.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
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
      V3 n;
      if (!normale_unitaria(q[0], q[1], q[2], n)) continue;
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

constexpr std::uint32_t VUOTO = ~0u;

std::uint32_t hash_punto(const std::uint32_t *b) {
  std::uint32_t h =
      b[0] * 0x9E3779B1u ^ b[1] * 0x85EBCA77u ^ b[2] * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

}  // namespace

bool normale_unitaria(double x, double y, double z, V3 &n) {
  n = V3{x, y, z};
  const double l = lunghezza(n);
  if (!(l > 0) || !std::isfinite(l)) return false;
  n = n * (1 / l);
  return true;
}

SaldaturaFloat::SaldaturaFloat(Maglia &m, std::size_t angoli) : m_(m) {
  // A closed surface of triangles has about a sixth as many points as
  // corners: room for a third keeps the table at most half full until it
  // grows.
  std::size_t n = 1024;
  while (n < angoli / 3) n *= 2;
  tabella_.assign(n, VUOTO);
  maschera_ = n - 1;
  chiavi_.reserve(3 * (angoli / 4) + 48);
  m_.posizioni.clear();
  m_.normali.clear();
  m_.normali_di.clear();
}

// Where point bit is in the table, or the empty place it would take.
std::uint32_t &SaldaturaFloat::posto(const std::uint32_t *bit) {
  std::size_t h = hash_punto(bit) & maschera_;
  for (;;) {
    std::uint32_t &e = tabella_[h];
    if (e == VUOTO) return e;
    const std::uint32_t *c = &chiavi_[3 * std::size_t(e)];
    if (c[0] == bit[0] && c[1] == bit[1] && c[2] == bit[2]) return e;
    h = (h + 1) & maschera_;
  }
}

void SaldaturaFloat::cresci() {
  tabella_.assign(2 * tabella_.size(), VUOTO);
  maschera_ = tabella_.size() - 1;
  const std::size_t n = punti();
  for (std::size_t i = 0; i < n; ++i)
    posto(&chiavi_[3 * i]) = static_cast<std::uint32_t>(i);
}

std::uint32_t SaldaturaFloat::punto(const float *xyz) {
  std::uint32_t bit[3];
  std::memcpy(bit, xyz, sizeof bit);
  // -0 is 0's position.
  for (std::uint32_t &b : bit)
    if (b == 0x80000000u) b = 0;
  std::uint32_t &e = posto(bit);
  if (e != VUOTO) return e;
  const auto p = static_cast<std::uint32_t>(punti());
  e = p;
  chiavi_.insert(chiavi_.end(), bit, bit + 3);
  if (2 * punti() > tabella_.size()) cresci();
  return p;
}

void SaldaturaFloat::normale(std::uint32_t p, V3 n) {
  if (prima_normale_.size() <= p) prima_normale_.resize(punti(), VUOTO);
  std::uint32_t ultima = VUOTO;
  for (std::uint32_t k = prima_normale_[p]; k != VUOTO; k = seguente_[k]) {
    const double *q = &m_.normali[3 * std::size_t(k)];
    if (scalare(n, V3{q[0], q[1], q[2]}) >= COS_STESSA_NORMALE) return;
    ultima = k;
  }
  const auto nuova = static_cast<std::uint32_t>(m_.normali_di.size());
  m_.normali.insert(m_.normali.end(), {n.x, n.y, n.z});
  m_.normali_di.push_back(p);
  seguente_.push_back(VUOTO);
  (ultima == VUOTO ? prima_normale_[p] : seguente_[ultima]) = nuova;
}

void SaldaturaFloat::chiudi() {
  std::vector<double> &posizioni = m_.posizioni;
  posizioni.resize(chiavi_.size());
  for (std::size_t i = 0; i < chiavi_.size(); ++i) {
    float x;
    std::memcpy(&x, &chiavi_[i], sizeof x);
    posizioni[i] = x;
  }
  m_.saldata = true;
}

void salda(Maglia &m) {
  riduci_scala(m);
  if (m.saldata) return;
  std::size_t n = m.npunti();
  std::vector<unsigned> mappa(n);
  std::size_t unici = meshopt_generateVertexRemap(
      mappa.data(), nullptr, n, m.posizioni.data(), n, 3 * sizeof(double));
  std::vector<double> saldate(3 * unici);
  meshopt_remapVertexBuffer(saldate.data(), m.posizioni.data(), n,
                            3 * sizeof(double), mappa.data());
  m.posizioni = std::move(saldate);
  for (std::uint32_t &a : m.angoli) a = mappa[a];
  if (!m.normali.empty()) salda_normali(m, mappa, unici);
}

}  // namespace lettore
