#include "saldatura.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "geometria.h"

namespace lettore {

// Files write normals to a few digits, and a seam of the texture repeats
// a point with the same normal.
const double COS_STESSA_NORMALE = std::cos(1.0 * M_PI / 180);

void riduci_scala(Maglia &m) {
  // std::max passes over a NaN as fmax would, without its checks; the
  // greatest is the same in any order.
  std::vector<double> massimi(pezzi(m.posizioni.size()), 0.0);
  a_pezzi(m.posizioni.size(),
          [&](std::size_t q, std::size_t da, std::size_t a) {
            double pezzo = 0;
            for (std::size_t i = da; i < a; ++i)
              pezzo = std::max(pezzo, std::fabs(m.posizioni[i]));
            massimi[q] = pezzo;
          });
  double massimo = 0;
  for (double x : massimi) massimo = std::max(massimo, x);
  esigi_punti_distinti(massimo != 0);
  int esponente;
  std::frexp(massimo, &esponente);
  // A product by a power of two rounds as ldexp does, and costs far less,
  // where the power is a double itself (always but for tiny surfaces).
  int potenza = -esponente;
  if (potenza >= DBL_MIN_EXP - DBL_MANT_DIG && potenza < DBL_MAX_EXP) {
    double fattore = std::ldexp(1.0, potenza);
    // + 0.0 makes -0 into +0, which welding must take as the same.
    a_tratti(m.posizioni.size(), PEZZO, [&](std::size_t da, std::size_t a) {
      for (std::size_t i = da; i < a; ++i)
        m.posizioni[i] = m.posizioni[i] * fattore + 0.0;
    });
  } else {
    for (double &x : m.posizioni) x = std::ldexp(x, potenza) + 0.0;
  }
}

namespace {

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
  // The library takes indices by triangles here: every point once, in
  // order, and the first again to make up the last triangle.
  std::vector<unsigned> indici((n + 2) / 3 * 3, 0), varianti(n);
  std::iota(indici.begin(), indici.begin() + std::ptrdiff_t(n), 0u);
  const std::size_t distinte = meshopt_generateVertexRemapMulti(
      varianti.data(), indici.data(), indici.size(), n, flussi, 2);
  indici = std::vector<unsigned>();
  colori.resize(3 * distinte);
  meshopt_remapVertexBuffer(colori.data(), m.colori_punti.data(), n,
                            3 * sizeof(float), varianti.data());
  m.colori_punti = std::move(colori);
  m.colori_angoli.resize(m.angoli.size());
  for (std::size_t c = 0; c < m.angoli.size(); ++c)
    m.colori_angoli[c] = varianti[m.angoli[c]];
}

constexpr std::uint32_t VUOTO = ~0u;

std::uint32_t hash_doppio(const double *xyz) {
  std::uint64_t b[3];
  std::memcpy(b, xyz, sizeof b);
  std::uint64_t h = b[0] * 0x9E3779B97F4A7C15ull ^
                    b[1] * 0xC2B2AE3D27D4EB4Full ^ b[2] * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Each point's first point at the same position, the points dealt by
// their hash among as many tables as threads: each table takes its points
// in their order, so the first is the first whatever the threads.
Grezzi<std::uint32_t> primi_uguali(const std::vector<double> &p) {
  const std::size_t n = p.size() / 3;
  const unsigned tavole = fili_per(n, PEZZO, 0);
  Grezzi<std::uint32_t> h(n), primo(n);
  std::vector<std::size_t> quanti(pezzi(n) * tavole, 0);
  auto tavola = [&](std::uint32_t x) {
    return static_cast<unsigned>((std::uint64_t(x) * tavole) >> 32);
  };
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i) {
      h[i] = hash_doppio(&p[3 * i]);
      ++quanti[q * tavole + tavola(h[i])];
    }
  });
  // Where each piece's points of each table go: by table, then piece.
  std::vector<std::size_t> inizi(tavole + 1, 0);
  for (unsigned t = 0; t < tavole; ++t) {
    std::size_t dove = inizi[t];
    for (std::size_t q = 0; q < pezzi(n); ++q) {
      const std::size_t c = quanti[q * tavole + t];
      quanti[q * tavole + t] = dove;
      dove += c;
    }
    inizi[t + 1] = dove;
  }
  Grezzi<std::uint32_t> ordine(n);
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i)
      ordine[quanti[q * tavole + tavola(h[i])]++] = std::uint32_t(i);
  });
  in_parallelo(tavole, [&](std::size_t t) {
    std::size_t posti = 16;
    while (posti < 2 * (inizi[t + 1] - inizi[t])) posti *= 2;
    std::vector<std::uint32_t> tabella(posti, VUOTO);
    for (std::size_t k = inizi[t]; k < inizi[t + 1]; ++k) {
      const std::uint32_t i = ordine[k];
      std::size_t j = h[i] & (posti - 1);
      while (tabella[j] != VUOTO &&
             std::memcmp(&p[3 * tabella[j]], &p[3 * i], 3 * sizeof(double)))
        j = (j + 1) & (posti - 1);
      if (tabella[j] == VUOTO) tabella[j] = i;
      primo[i] = tabella[j];
    }
  });
  return primo;
}

}  // namespace

std::size_t mappa_saldatura(const std::vector<double> &posizioni,
                            std::vector<unsigned> &mappa,
                            std::vector<std::uint32_t> &originali) {
  const std::size_t n = posizioni.size() / 3;
  const Grezzi<std::uint32_t> primo = primi_uguali(posizioni);
  std::vector<std::size_t> primi(pezzi(n) + 1, 0);
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i) primi[q + 1] += primo[i] == i;
  });
  for (std::size_t q = 0; q < pezzi(n); ++q) primi[q + 1] += primi[q];
  mappa.resize(n);
  originali.resize(primi.back());
  a_pezzi(n, [&](std::size_t q, std::size_t da, std::size_t a) {
    std::size_t numero = primi[q];
    for (std::size_t i = da; i < a; ++i)
      if (primo[i] == i) {
        mappa[i] = static_cast<unsigned>(numero);
        originali[numero++] = std::uint32_t(i);
      }
  });
  a_pezzi(n, [&](std::size_t, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i)
      if (primo[i] != i) mappa[i] = mappa[primo[i]];
  });
  return originali.size();
}

namespace {
// The places of the points last met: 64 kB, which stays in the cache.
constexpr int BIT_RECENTI = 14;

std::uint32_t hash_punto(const float *xyz) {
  std::uint32_t b[3];
  std::memcpy(b, xyz, sizeof b);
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

PuntiFloat::PuntiFloat(std::size_t angoli)
    : recenti_(std::size_t(1) << BIT_RECENTI, VUOTO) {
  // A closed surface of triangles has about a sixth as many points as
  // corners: room for a third keeps the table at most half full until it
  // grows. Room for the points is untouched memory where there are fewer.
  std::size_t n = 1024;
  while (n < angoli / 3) n *= 2;
  tabella_.assign(n, VUOTO);
  maschera_ = n - 1;
  chiavi_.reserve(3 * (angoli / 4 + 16));
}

// Where the point at xyz, of hash h, is in the table, or the empty place
// it would take.
std::uint32_t &PuntiFloat::posto(const float *xyz, std::uint32_t hash) {
  std::size_t h = hash & maschera_;
  for (;;) {
    std::uint32_t &e = tabella_[h];
    if (e == VUOTO) return e;
    if (std::memcmp(&chiavi_[3 * std::size_t(e)], xyz, 3 * sizeof(float)) == 0)
      return e;
    h = (h + 1) & maschera_;
  }
}

void PuntiFloat::cresci() {
  tabella_.assign(2 * tabella_.size(), VUOTO);
  maschera_ = tabella_.size() - 1;
  for (std::size_t i = 0; i < punti(); ++i) {
    const float *c = &chiavi_[3 * i];
    posto(c, hash_punto(c)) = static_cast<std::uint32_t>(i);
  }
}

std::uint32_t PuntiFloat::punto(const float *xyz, bool &nuovo) {
  float c[3];
  // -0 is 0's position: + 0.0f makes it 0, and leaves every other
  // finite float as it is.
  for (int k = 0; k < 3; ++k) c[k] = xyz[k] + 0.0f;
  const std::uint32_t h = hash_punto(c);
  nuovo = false;
  std::uint32_t &recente = recenti_[h >> (32 - BIT_RECENTI)];
  if (recente != VUOTO &&
      std::memcmp(&chiavi_[3 * std::size_t(recente)], c, sizeof c) == 0)
    return recente;
  std::uint32_t &e = posto(c, h);
  if (e != VUOTO) return recente = e;
  const auto p = static_cast<std::uint32_t>(punti());
  e = recente = p;
  chiavi_.insert(chiavi_.end(), c, c + 3);
  if (2 * punti() > tabella_.size()) cresci();
  nuovo = true;
  return p;
}

SaldaturaFloat::SaldaturaFloat(Maglia &m, std::size_t angoli)
    : m_(m), punti_(angoli) {
  const std::size_t punti = angoli / 4 + 16;
  prima_normale_.reserve(punti);
  seguente_.reserve(punti);
  m_.posizioni.clear();
  m_.normali.clear();
  m_.normali_di.clear();
  m_.normali.reserve(3 * punti);
  m_.normali_di.reserve(punti);
  versi_.reserve(punti);
}

std::uint32_t SaldaturaFloat::punto(const float *xyz) {
  bool nuovo;
  const std::uint32_t p = punti_.punto(xyz, nuovo);
  if (nuovo) prima_normale_.push_back(VUOTO);
  return p;
}

void SaldaturaFloat::unisci(const PuntiFloat &blocco,
                            std::vector<std::uint32_t> &mappa) {
  mappa.resize(blocco.punti());
  for (std::size_t i = 0; i < blocco.punti(); ++i)
    mappa[i] = punto(blocco.posizione(i));
}

void SaldaturaFloat::normale(std::uint32_t p, V3 n, unsigned char versi) {
  std::uint32_t ultima = VUOTO;
  for (std::uint32_t k = prima_normale_[p]; k != VUOTO; k = seguente_[k]) {
    const double *q = &m_.normali[3 * std::size_t(k)];
    if (scalare(n, V3{q[0], q[1], q[2]}) >= COS_STESSA_NORMALE) {
      versi_[k] |= versi;
      return;
    }
    ultima = k;
  }
  const auto nuova = static_cast<std::uint32_t>(m_.normali_di.size());
  m_.normali.insert(m_.normali.end(), {n.x, n.y, n.z});
  m_.normali_di.push_back(p);
  versi_.push_back(versi);
  seguente_.push_back(VUOTO);
  (ultima == VUOTO ? prima_normale_[p] : seguente_[ultima]) = nuova;
}

void SaldaturaFloat::normale_faccia(const std::uint32_t *punti, std::size_t n,
                                    V3 u) {
  // Newell's rule on the file's floats, in double: no product of two of
  // them overflows.
  V3 faccia{0, 0, 0};
  for (std::size_t k = 0; k < n; ++k) {
    const float *a = punti_.posizione(punti[k]),
                *b = punti_.posizione(punti[k + 1 == n ? 0 : k + 1]);
    faccia = faccia + V3{(double(a[1]) - b[1]) * (double(a[2]) + b[2]),
                         (double(a[2]) - b[2]) * (double(a[0]) + b[0]),
                         (double(a[0]) - b[0]) * (double(a[1]) + b[1])};
  }
  if (!(lunghezza(faccia) > 0)) return;
  const unsigned char v = verso(u, faccia);
  conto_.conta(u, v);
  if (v)
    for (std::size_t k = 0; k < n; ++k) normale(punti[k], u, v);
}

void SaldaturaFloat::chiudi() {
  const unsigned char senso = conto_.senso();
  std::size_t tenute = 0;
  for (std::size_t k = 0; k < m_.normali_di.size(); ++k) {
    if (!(versi_[k] & senso) || !conto_.credibili()) continue;
    m_.normali_di[tenute] = m_.normali_di[k];
    std::copy_n(&m_.normali[3 * k], 3, &m_.normali[3 * tenute]);
    ++tenute;
  }
  m_.normali_di.resize(tenute);
  m_.normali.resize(3 * tenute);
  versi_ = std::vector<unsigned char>();
  conto_.riferisci("facet normals");
  const std::size_t n = punti_.punti();
  m_.posizioni.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      m_.posizioni[3 * i + k] = punti_.posizione(i)[k];
  m_.saldata = true;
}

namespace {

// A place of a part of the table of unisci_blocchi: a point's hash, and
// its number among all the blocks' points (0: empty).
struct Posto {
  std::uint32_t hash, numero;
};

// Where the blocks' points are, numbered one block after the other.
class NumeriBlocchi {
 public:
  explicit NumeriBlocchi(const std::vector<const PuntiFloat *> &blocchi)
      : blocchi_(blocchi), inizi_(blocchi.size() + 1, 0) {
    for (std::size_t b = 0; b < blocchi.size(); ++b)
      inizi_[b + 1] = inizi_[b] + blocchi[b]->punti();
  }
  std::size_t inizio(std::size_t b) const { return inizi_[b]; }
  std::size_t totale() const { return inizi_.back(); }
  std::size_t blocco(std::size_t numero) const {
    std::size_t b = 0;
    while (inizi_[b + 1] <= numero) ++b;
    return b;
  }
  const float *posizione(std::size_t numero) const {
    const std::size_t b = blocco(numero);
    return blocchi_[b]->posizione(numero - inizi_[b]);
  }

 private:
  const std::vector<const PuntiFloat *> &blocchi_;
  std::vector<std::size_t> inizi_;
};

// Part t of fili of the hashes, by their top bits; the table's places
// are taken by their low bits.
std::size_t parte_di(std::uint32_t h, unsigned fili) {
  return std::size_t((std::uint64_t(h) * fili) >> 32);
}

}  // namespace

std::size_t unisci_blocchi(const std::vector<const PuntiFloat *> &blocchi,
                           unsigned fili,
                           std::vector<std::vector<std::uint32_t>> &mappe,
                           std::vector<double> &posizioni) {
  const NumeriBlocchi numeri(blocchi);
  const std::size_t nb = blocchi.size();
  // Each block's points sorted into the parts, with their hashes.
  std::vector<std::vector<std::vector<std::uint64_t>>> parti(
      nb, std::vector<std::vector<std::uint64_t>>(fili));
  in_parallelo(nb, [&](std::size_t b) {
    const PuntiFloat &pb = *blocchi[b];
    for (auto &p : parti[b]) p.reserve(pb.punti() / fili + 64);
    for (std::size_t i = 0; i < pb.punti(); ++i) {
      const std::uint32_t h = hash_punto(pb.posizione(i));
      parti[b][parte_di(h, fili)].push_back(std::uint64_t(h) << 32 | i);
    }
  });
  // Each point's first meeting among all the blocks' points, found part
  // by part (a point is met first where it is its own), beside each
  // block's list of the part.
  std::vector<std::vector<std::vector<std::uint32_t>>> primi(
      fili, std::vector<std::vector<std::uint32_t>>(nb));
  in_parallelo(fili, [&](std::size_t t) {
    std::size_t n = 0;
    for (std::size_t b = 0; b < nb; ++b) n += parti[b][t].size();
    std::size_t posti = 1024;
    while (posti < n + n / 2) posti *= 2;
    std::vector<Posto> tabella(posti, Posto{0, 0});
    const std::size_t maschera = posti - 1;
    for (std::size_t b = 0; b < nb; ++b) {
      std::vector<std::uint32_t> &primo = primi[t][b];
      primo.reserve(parti[b][t].size());
      for (const std::uint64_t hi : parti[b][t]) {
        const auto h = std::uint32_t(hi >> 32);
        const auto numero =
            static_cast<std::uint32_t>(numeri.inizio(b) + (hi & 0xFFFFFFFFu));
        const float *xyz = numeri.posizione(numero);
        for (std::size_t k = h & maschera;; k = (k + 1) & maschera) {
          Posto &e = tabella[k];
          if (e.numero == 0) {
            e = {h, numero + 1};
            primo.push_back(numero);
            break;
          }
          if (e.hash == h && std::memcmp(numeri.posizione(e.numero - 1), xyz,
                                         3 * sizeof(float)) == 0) {
            primo.push_back(e.numero - 1);
            break;
          }
        }
      }
    }
  });
  // The points met first numbered in the blocks' order, then every other
  // named as the one it meets again.
  std::vector<std::uint32_t> primo(numeri.totale());
  std::vector<std::size_t> base(nb + 1, 0);
  in_parallelo(nb, [&](std::size_t b) {
    for (unsigned t = 0; t < fili; ++t)
      for (std::size_t j = 0; j < parti[b][t].size(); ++j)
        primo[numeri.inizio(b) + (parti[b][t][j] & 0xFFFFFFFFu)] =
            primi[t][b][j];
    std::size_t n = 0;
    for (std::size_t i = numeri.inizio(b); i < numeri.inizio(b + 1); ++i)
      n += primo[i] == i;
    base[b + 1] = n;
  });
  for (std::size_t b = 0; b < nb; ++b) base[b + 1] += base[b];
  mappe.resize(nb);
  dimensiona(posizioni, 3 * base[nb]);
  in_parallelo(nb, [&](std::size_t b) {
    mappe[b].resize(blocchi[b]->punti());
    std::size_t p = base[b];
    for (std::size_t i = 0; i < blocchi[b]->punti(); ++i) {
      const std::size_t numero = numeri.inizio(b) + i;
      if (primo[numero] != numero) continue;
      const float *xyz = blocchi[b]->posizione(i);
      for (int k = 0; k < 3; ++k) posizioni[3 * p + k] = xyz[k];
      mappe[b][i] = static_cast<std::uint32_t>(p++);
    }
  });
  in_parallelo(nb, [&](std::size_t b) {
    for (std::size_t i = 0; i < blocchi[b]->punti(); ++i) {
      const std::size_t numero = numeri.inizio(b) + i, q = primo[numero];
      if (q == numero) continue;
      const std::size_t bq = numeri.blocco(q);
      mappe[b][i] = mappe[bq][q - numeri.inizio(bq)];
    }
  });
  return base[nb];
}

void salda(Maglia &m, std::vector<unsigned> *saldatura) {
  riduci_scala(m);
  if (m.saldata) return;
  verifica_normali(m);
  std::vector<unsigned> mappa;
  std::vector<std::uint32_t> originali;
  const std::size_t unici = mappa_saldatura(m.posizioni, mappa, originali);
  std::vector<double> saldate;
  dimensiona(saldate, 3 * unici);
  a_tratti(unici, PEZZO, [&](std::size_t da, std::size_t a) {
    for (std::size_t k = da; k < a; ++k)
      std::copy_n(&m.posizioni[3 * std::size_t(originali[k])], 3,
                  &saldate[3 * k]);
  });
  m.posizioni = std::move(saldate);
  if (!m.colori_punti.empty()) salda_colori(m, mappa, unici);
  a_tratti(m.angoli.size(), PEZZO, [&](std::size_t da, std::size_t a) {
    for (std::size_t c = da; c < a; ++c) m.angoli[c] = mappa[m.angoli[c]];
  });
  if (!m.normali.empty()) salda_normali(m, mappa, unici);
  if (saldatura) *saldatura = std::move(mappa);
}

}  // namespace lettore
