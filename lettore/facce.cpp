#include "facce.h"

#include <algorithm>
#include <cmath>

#include "geometria.h"

namespace lettore {

namespace {

// Below this, relative to the square of the face's size, an area is
// rounding, not a face.
constexpr double AREA_NULLA = 1e-12;
// A corner turning less than this (its sine) is not strictly convex.
constexpr double SENO_CONVESSO = 1e-9;
// Corners further than this share of the face's size from its plane make
// it too bent to draw as one polygon.
constexpr double SCARTO_PIANO = 0.01;
// Ear clipping may cost the cube of the corner count; outlines longer
// than this are cut as a fan from their first corner.
constexpr std::size_t MAX_ANGOLI_ORECCHIE = 500;

// Faces between two progress records.
constexpr std::size_t PASSO_AVANZAMENTO = 1 << 16;

bool presa_dai_costruttori(std::size_t n) {
  return n == 3 || n == 4 || n == 5 || n == 6 || n == 8 || n == 10;
}

double diametro_quadro(const Maglia &m, const std::uint32_t *c, std::size_t n) {
  double d = 0;
  for (std::size_t i = 0; i < n; ++i) {
    V3 e = punto(m, c[(i + 1) % n]) - punto(m, c[i]);
    d = std::max(d, scalare(e, e));
  }
  return d;
}

bool ripete_angoli(const std::uint32_t *c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (c[i] == c[j]) return true;
  return false;
}

// Every corner strictly on the inner side of every edge: convex, and not
// a star that winds twice.
bool convessa(const Maglia &m, const std::uint32_t *c, std::size_t n, V3 asse) {
  for (std::size_t i = 0; i < n; ++i) {
    V3 a = punto(m, c[i]);
    V3 e = punto(m, c[(i + 1) % n]) - a;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || j == (i + 1) % n) continue;
      V3 d = punto(m, c[j]) - a;
      if (scalare(vettoriale(e, d), asse) <=
          SENO_CONVESSO * lunghezza(e) * lunghezza(d))
        return false;
    }
  }
  return true;
}

bool piana(const Maglia &m, const std::uint32_t *c, std::size_t n, V3 asse) {
  V3 centro{0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) centro = centro + punto(m, c[i]);
  centro = centro * (1.0 / static_cast<double>(n));
  double raggio = 0, scarto = 0;
  for (std::size_t i = 0; i < n; ++i) {
    V3 d = punto(m, c[i]) - centro;
    raggio = std::max(raggio, lunghezza(d));
    scarto = std::max(scarto, std::fabs(scalare(d, asse)));
  }
  return scarto <= SCARTO_PIANO * 2 * raggio;
}

bool disegnabile(const Maglia &m, const std::uint32_t *c, std::size_t n,
                 V3 asse) {
  if (!presa_dai_costruttori(n) || ripete_angoli(c, n)) return false;
  return n == 3 || (convessa(m, c, n, asse) && piana(m, c, n, asse));
}

bool area_nulla(const Maglia &m, const std::uint32_t *c, std::size_t n) {
  return !(lunghezza(normale_newell(m, c, n)) >
           AREA_NULLA * diametro_quadro(m, c, n));
}

// The shortest outline that, gone round again and again, gives this one:
// a file may wind one face several times.
std::size_t periodo(const std::vector<std::uint32_t> &c) {
  std::size_t n = c.size();
  for (std::size_t p = 1; p < n; ++p) {
    if (n % p != 0) continue;
    std::size_t i = p;
    while (i < n && c[i] == c[i - p]) ++i;
    if (i == n) return p;
  }
  return n;
}

// Corners of the face with those repeated in a row (after welding) taken
// out once, and an outline wound more than once taken once.
std::size_t senza_ripetizioni(const std::uint32_t *c, std::size_t n,
                              std::vector<std::uint32_t> &out) {
  out.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (out.empty() || out.back() != c[i]) out.push_back(c[i]);
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  out.resize(periodo(out));
  return out.size();
}

struct Piano {
  V3 u, v;
};

Piano piano_di(V3 asse) {
  // u x v = asse, so an outline running counter-clockwise about its Newell
  // normal does so in (u, v) too.
  V3 altro = std::fabs(asse.x) < 0.6 ? V3{1, 0, 0} : V3{0, 1, 0};
  V3 u = vettoriale(asse, altro);
  u = u * (1 / lunghezza(u));
  return {u, vettoriale(asse, u)};
}

struct P2 {
  double x, y;
};

double doppia_area(P2 a, P2 b, P2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool dentro(P2 p, P2 a, P2 b, P2 c) {
  return doppia_area(a, b, p) >= 0 && doppia_area(b, c, p) >= 0 &&
         doppia_area(c, a, p) >= 0;
}

void a_ventaglio(const std::uint32_t *c, std::size_t n,
                 std::vector<std::uint32_t> &t) {
  for (std::size_t i = 1; i + 1 < n; ++i)
    t.insert(t.end(), {c[0], c[i], c[i + 1]});
}

// The corner at k of what is left of the outline turns left.
bool convesso(const std::vector<P2> &q, const std::vector<std::size_t> &resto,
              std::size_t k) {
  std::size_t r = resto.size();
  return doppia_area(q[resto[(k + r - 1) % r]], q[resto[k]],
                     q[resto[(k + 1) % r]]) > 0;
}

bool orecchio(const std::vector<P2> &q, const std::vector<std::size_t> &resto,
              const std::uint32_t *c, std::size_t k) {
  if (!convesso(q, resto, k)) return false;
  std::size_t r = resto.size();
  std::size_t a = resto[(k + r - 1) % r], b = resto[k], d = resto[(k + 1) % r];
  for (std::size_t j : resto) {
    if (c[j] == c[a] || c[j] == c[b] || c[j] == c[d]) continue;
    if (dentro(q[j], q[a], q[b], q[d])) return false;
  }
  return true;
}

// Where to cut next: an ear, searched from the last cut on, which finds
// the next one at once on most outlines. An outline that crosses itself
// may have none; a corner that at least turns the right way is cut then,
// or failing that any, so the clipping always ends (triangles of no area
// are dropped afterwards).
std::size_t prossimo_taglio(const std::vector<P2> &q,
                            const std::vector<std::size_t> &resto,
                            const std::uint32_t *c, std::size_t inizio) {
  std::size_t r = resto.size(), ripiego = inizio % r;
  bool convesso_visto = false;
  for (std::size_t i = 0; i < r; ++i) {
    std::size_t k = (inizio + i) % r;
    if (orecchio(q, resto, c, k)) return k;
    if (!convesso_visto && convesso(q, resto, k))
      ripiego = k, convesso_visto = true;
  }
  return ripiego;
}

}  // namespace

void triangola(const Maglia &m, const std::uint32_t *c, std::size_t n,
               std::vector<std::uint32_t> &triangoli) {
  V3 asse = normale_newell(m, c, n);
  double l = lunghezza(asse);
  if (n > MAX_ANGOLI_ORECCHIE || !(l > 0)) {
    a_ventaglio(c, n, triangoli);
    return;
  }
  Piano piano = piano_di(asse * (1 / l));
  std::vector<P2> q(n);
  for (std::size_t i = 0; i < n; ++i) {
    V3 p = punto(m, c[i]);
    q[i] = {scalare(p, piano.u), scalare(p, piano.v)};
  }
  std::vector<std::size_t> resto(n);
  for (std::size_t i = 0; i < n; ++i) resto[i] = i;
  std::size_t inizio = 0;
  while (resto.size() > 3) {
    std::size_t r = resto.size(), scelto = prossimo_taglio(q, resto, c, inizio);
    std::size_t a = resto[(scelto + r - 1) % r], b = resto[scelto],
                d = resto[(scelto + 1) % r];
    triangoli.insert(triangoli.end(), {c[a], c[b], c[d]});
    resto.erase(resto.begin() + static_cast<std::ptrdiff_t>(scelto));
    inizio = scelto;
  }
  triangoli.insert(triangoli.end(), {c[resto[0]], c[resto[1]], c[resto[2]]});
}

std::size_t sistema_facce(Maglia &m, Avanzamento &avanzamento) {
  Maglia nuova;
  nuova.inizi.reserve(m.inizi.size());
  nuova.angoli.reserve(m.angoli.size());
  nuova.colori.reserve(m.colori.size());
  bool colori = !m.colori.empty();
  std::vector<std::uint32_t> angoli, triangoli;
  std::size_t rimaste = 0;
  auto aggiungi = [&](const std::uint32_t *c, std::size_t n, std::size_t f) {
    nuova.angoli.insert(nuova.angoli.end(), c, c + n);
    nuova.chiudi_faccia();
    if (colori)
      nuova.colori.insert(nuova.colori.end(), &m.colori[3 * f],
                          &m.colori[3 * f] + 3);
  };
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    if (f % PASSO_AVANZAMENTO == 0)
      avanzamento.segna(FASE_SALDATURA,
                        static_cast<int>(50 + 50 * f / m.nfacce()));
    std::size_t n = senza_ripetizioni(m.faccia(f), m.nangoli(f), angoli);
    if (n < 3 || area_nulla(m, angoli.data(), n)) continue;
    V3 asse = normale_newell(m, angoli.data(), n);
    std::size_t prima = nuova.nfacce();
    if (disegnabile(m, angoli.data(), n, asse * (1 / lunghezza(asse)))) {
      aggiungi(angoli.data(), n, f);
    } else {
      triangoli.clear();
      triangola(m, angoli.data(), n, triangoli);
      for (std::size_t t = 0; t < triangoli.size(); t += 3)
        if (!ripete_angoli(&triangoli[t], 3) &&
            !area_nulla(m, &triangoli[t], 3))
          aggiungi(&triangoli[t], 3, f);
    }
    rimaste += nuova.nfacce() > prima;
  }
  if (rimaste == 0)
    throw ErroreFile("no faces: every face of the file has no area");
  m.inizi = std::move(nuova.inizi);
  m.angoli = std::move(nuova.angoli);
  m.colori = std::move(nuova.colori);
  return rimaste;
}

void compatta(Maglia &m) {
  constexpr std::uint32_t NESSUNO = ~0u;
  std::vector<std::uint32_t> nuovo(m.npunti(), NESSUNO);
  std::uint32_t usati = 0;
  for (std::uint32_t &a : m.angoli) {
    if (nuovo[a] == NESSUNO) nuovo[a] = usati++;
    a = nuovo[a];
  }
  std::vector<double> posizioni(3 * usati), normali;
  if (!m.normali.empty()) normali.resize(3 * usati);
  for (std::size_t i = 0; i < nuovo.size(); ++i) {
    if (nuovo[i] == NESSUNO) continue;
    for (int k = 0; k < 3; ++k) {
      posizioni[3 * nuovo[i] + k] = m.posizioni[3 * i + k];
      if (!normali.empty()) normali[3 * nuovo[i] + k] = m.normali[3 * i + k];
    }
  }
  m.posizioni = std::move(posizioni);
  m.normali = std::move(normali);
}

}  // namespace lettore
