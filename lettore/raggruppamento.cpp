#include "raggruppamento.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fili.h"

namespace lettore {

namespace {

constexpr unsigned NESSUNO = ~0u;

double area_di(const Posizioni &p, const unsigned *t, std::size_t nt) {
  std::vector<double> parti(pezzi(nt), 0.0);
  a_pezzi(nt, [&](std::size_t q, std::size_t da, std::size_t a) {
    double s = 0;
    for (std::size_t i = da; i < a; ++i) {
      const float *v0 = &p[3 * t[3 * i]], *v1 = &p[3 * t[3 * i + 1]],
                  *v2 = &p[3 * t[3 * i + 2]];
      const double e1[3] = {double(v1[0]) - v0[0], double(v1[1]) - v0[1],
                            double(v1[2]) - v0[2]};
      const double e2[3] = {double(v2[0]) - v0[0], double(v2[1]) - v0[1],
                            double(v2[2]) - v0[2]};
      const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1],
                           e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
      s += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
    }
    parti[q] = s;
  });
  double area = 0;
  for (double s : parti) area += s;
  return area;
}

struct Griglia {
  Scatola scatola;
  double lato = 0;
  std::uint64_t celle[3] = {1, 1, 1};

  std::uint64_t lungo(const float *p, int k) const {
    const double c = std::floor((double(p[k]) - scatola.minimo[k]) / lato);
    return std::min<std::uint64_t>(celle[k] - 1,
                                   c > 0 ? static_cast<std::uint64_t>(c) : 0);
  }
  std::uint64_t cella(const float *p) const {
    return (lungo(p, 0) * celle[1] + lungo(p, 1)) * celle[2] + lungo(p, 2);
  }
};

// A cell's points as they are gathered: their sum, then the one nearest
// their mean.
struct Cella {
  std::uint64_t chiave;
  double somma[3];
  std::uint32_t quanti, scelto;
  double distanza;
};

constexpr Cella VUOTA = {~std::uint64_t(0), {0, 0, 0}, 0, NESSUNO, DBL_MAX};

// The cells of one slab of the grid (a run of its x columns), in a table
// of their own: each point is in one slab alone, so the slabs need no
// locks, and each cell's choice depends only on its own points.
class Fetta {
 public:
  // A cell holds a few points: room for as many cells as half the points
  // keeps the table small enough to stay in the cache, and it grows
  // where that is too little.
  explicit Fetta(std::size_t punti) {
    std::size_t n = 16;
    while (n < punti) n *= 2;
    celle_.assign(n, VUOTA);
  }

  // The cell's place in the table, taken when it is new.
  std::uint32_t posto(std::uint64_t chiave) {
    std::size_t i = mescola(chiave) & (celle_.size() - 1);
    while (celle_[i].chiave != chiave && celle_[i].chiave != ~std::uint64_t(0))
      i = (i + 1) & (celle_.size() - 1);
    if (celle_[i].chiave != chiave) {
      celle_[i].chiave = chiave;
      if (2 * ++usate_ > celle_.size()) return cresci(chiave);
    }
    return static_cast<std::uint32_t>(i);
  }
  Cella &operator[](std::uint32_t i) { return celle_[i]; }
  // Places move when the table grows: those taken before are then stale.
  bool cresciuta() const { return cresciuta_; }

 private:
  static std::size_t mescola(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
  }
  std::uint32_t cresci(std::uint64_t chiave) {
    std::vector<Cella> vecchie(2 * celle_.size(), VUOTA);
    vecchie.swap(celle_);
    usate_ = 0;
    cresciuta_ = true;
    for (const Cella &c : vecchie)
      if (c.chiave != ~std::uint64_t(0)) (*this)[posto(c.chiave)] = c;
    return posto(chiave);
  }
  std::vector<Cella> celle_;
  std::size_t usate_ = 0;
  bool cresciuta_ = false;
};

// Each point's chosen point, and the most a point moves, relative to the
// box's longest side.
struct Scelta {
  Grezzi<unsigned> scelto;
  float errore = 0;
};

Scelta scegli(const Posizioni &posizioni, const Griglia &g) {
  const std::size_t n = posizioni.size() / 3;
  static_assert(MAX_FILI <= 255, "a slab's number is a byte");
  const unsigned fette = fili_per(n, PEZZO, 0);
  Grezzi<std::uint64_t> chiavi(n);
  Grezzi<unsigned char> fetta(n);
  a_pezzi(n, [&](std::size_t, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i) {
      chiavi[i] = g.cella(&posizioni[3 * i]);
      fetta[i] = static_cast<unsigned char>(g.lungo(&posizioni[3 * i], 0) *
                                            fette / g.celle[0]);
    }
  });
  // The points of each slab, in their order.
  std::vector<std::vector<unsigned>> membri(fette);
  in_parallelo(fette, [&](std::size_t f) {
    for (std::size_t i = 0; i < n; ++i)
      if (fetta[i] == f) membri[f].push_back(static_cast<unsigned>(i));
  });
  Scelta s;
  // Every point is in one slab, which gives it its choice.
  s.scelto.resize(n);
  std::vector<double> mosse(fette, 0.0);
  in_parallelo(fette, [&](std::size_t f) {
    const std::vector<unsigned> &punti = membri[f];
    Fetta t(punti.size() / 2);
    std::vector<std::uint32_t> posti(punti.size());
    for (std::size_t j = 0; j < punti.size(); ++j)
      posti[j] = t.posto(chiavi[punti[j]]);
    if (t.cresciuta())
      for (std::size_t j = 0; j < punti.size(); ++j)
        posti[j] = t.posto(chiavi[punti[j]]);
    for (std::size_t j = 0; j < punti.size(); ++j) {
      Cella &c = t[posti[j]];
      for (int k = 0; k < 3; ++k) c.somma[k] += posizioni[3 * punti[j] + k];
      ++c.quanti;
    }
    for (std::size_t j = 0; j < punti.size(); ++j) {
      Cella &c = t[posti[j]];
      const unsigned i = punti[j];
      double d = 0;
      for (int k = 0; k < 3; ++k) {
        const double x = posizioni[3 * i + k] - c.somma[k] / c.quanti;
        d += x * x;
      }
      if (d < c.distanza) c.distanza = d, c.scelto = i;
    }
    double mossa = 0;
    for (std::size_t j = 0; j < punti.size(); ++j) {
      const unsigned i = punti[j], c = t[posti[j]].scelto;
      s.scelto[i] = c;
      double d = 0;
      for (int k = 0; k < 3; ++k) {
        const double x = double(posizioni[3 * i + k]) - posizioni[3 * c + k];
        d += x * x;
      }
      mossa = std::max(mossa, d);
    }
    mosse[f] = mossa;
  });
  double lungo = 0;
  for (int k = 0; k < 3; ++k)
    lungo = std::max(lungo, double(g.scatola.massimo[k]) - g.scatola.minimo[k]);
  const double mossa = *std::max_element(mosse.begin(), mosse.end());
  s.errore = lungo > 0 ? static_cast<float>(std::sqrt(mossa) / lungo) : 0;
  return s;
}

// The triangles on the chosen points, those of three cells alone, in
// their order.
std::vector<unsigned> triangoli_scelti(const unsigned *t, std::size_t nt,
                                       const Grezzi<unsigned> &scelto) {
  std::vector<std::vector<unsigned>> parti(pezzi(nt));
  a_pezzi(nt, [&](std::size_t q, std::size_t da, std::size_t a) {
    for (std::size_t i = da; i < a; ++i) {
      const unsigned c0 = scelto[t[3 * i]], c1 = scelto[t[3 * i + 1]],
                     c2 = scelto[t[3 * i + 2]];
      if (c0 != c1 && c1 != c2 && c2 != c0)
        parti[q].insert(parti[q].end(), {c0, c1, c2});
    }
  });
  std::size_t n = 0;
  for (const auto &p : parti) n += p.size();
  std::vector<unsigned> r;
  r.reserve(n);
  for (const auto &p : parti) r.insert(r.end(), p.begin(), p.end());
  return r;
}

}  // namespace

PuntiUsati raggruppa(const Posizioni &posizioni, const unsigned *t,
                     std::size_t indici, std::size_t bersaglio, float &errore) {
  PuntiUsati nulla;
  nulla.tutti = true;
  errore = 0;
  const std::size_t nt = indici / 3;
  if (nt <= 2 * bersaglio || bersaglio == 0) return nulla;
  Griglia g;
  g.scatola = scatola_di(posizioni);
  // A cell of side h holds about h² of the surface, and a surface of n
  // points has about twice as many triangles.
  const double area = area_di(posizioni, t, nt);
  g.lato = std::sqrt(2 * area / double(bersaglio));
  if (!(g.lato > 0) || !std::isfinite(g.lato)) return nulla;
  for (int k = 0; k < 3; ++k) {
    const double lato =
        (double(g.scatola.massimo[k]) - g.scatola.minimo[k]) / g.lato;
    // Beyond 2^20 cells a side the key would overflow; such a grid is
    // finer than any surface here needs.
    if (!(lato < double(1 << 20))) return nulla;
    g.celle[k] = std::max<std::uint64_t>(1, std::uint64_t(std::ceil(lato)));
  }
  const Scelta s = scegli(posizioni, g);
  const std::vector<unsigned> r = triangoli_scelti(t, nt, s.scelto);
  if (r.empty()) return nulla;
  errore = s.errore;
  return punti_usati_soli(posizioni, r);
}

}  // namespace lettore
