#include "facce.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fili.h"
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
  return flusso::vertici_ammessi(static_cast<long long>(n));
}

// Inlined where they are called, so that on a triangle the loops lose
// their modulo and their count: they run on every face of a big file.
[[gnu::always_inline]] inline double diametro_quadro(const Maglia &m,
                                                     const std::uint32_t *c,
                                                     std::size_t n) {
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

[[gnu::always_inline]] inline bool area_nulla(const Maglia &m,
                                              const std::uint32_t *c,
                                              std::size_t n) {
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
// out once, and an outline wound more than once taken once: their points
// in out, and their places among the face's corners in posti.
std::size_t senza_ripetizioni(const std::uint32_t *c, std::size_t n,
                              std::vector<std::uint32_t> &out,
                              std::vector<std::uint32_t> &posti) {
  out.clear();
  posti.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (out.empty() || out.back() != c[i]) {
      out.push_back(c[i]);
      posti.push_back(static_cast<std::uint32_t>(i));
    }
  while (out.size() > 1 && out.back() == out.front()) {
    out.pop_back();
    posti.pop_back();
  }
  out.resize(periodo(out));
  posti.resize(out.size());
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

void a_ventaglio(std::size_t n, std::vector<std::uint32_t> &t) {
  for (std::uint32_t i = 1; i + 1 < n; ++i) t.insert(t.end(), {0, i, i + 1});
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

// The triangles of triangola, as places among the outline's corners.
void triangola_posti(const Maglia &m, const std::uint32_t *c, std::size_t n,
                     std::vector<std::uint32_t> &triangoli) {
  V3 asse = normale_newell(m, c, n);
  double l = lunghezza(asse);
  if (n > MAX_ANGOLI_ORECCHIE || !(l > 0)) {
    a_ventaglio(n, triangoli);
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
    triangoli.insert(triangoli.end(),
                     {std::uint32_t(a), std::uint32_t(b), std::uint32_t(d)});
    resto.erase(resto.begin() + static_cast<std::ptrdiff_t>(scelto));
    inizio = scelto;
  }
  triangoli.insert(triangoli.end(),
                   {std::uint32_t(resto[0]), std::uint32_t(resto[1]),
                    std::uint32_t(resto[2])});
}

}  // namespace

void triangola(const Maglia &m, const std::uint32_t *c, std::size_t n,
               std::vector<std::uint32_t> &triangoli) {
  const std::size_t inizio = triangoli.size();
  triangola_posti(m, c, n, triangoli);
  for (std::size_t i = inizio; i < triangoli.size(); ++i)
    triangoli[i] = c[triangoli[i]];
}

namespace {

// Where the faces that stay go: over the faces already read, as long as
// each face of the file gives back no more faces and corners than it
// took, so that a file of triangles, or of faces the builders take, is
// sorted out without a copy; from the first face that would outgrow its
// room on (one cut into triangles), into arrays of their own, joined on
// at the end. The corners' colours, where the mesh has them by corner,
// and their texture coordinates go the same way, and the faces cut keep
// their outlines.
class Sistemate {
 public:
  explicit Sistemate(Maglia &maglia)
      : m_(maglia),
        colori_(!maglia.colori.empty()),
        varianti_(!maglia.colori_angoli.empty()),
        tessuta_(!maglia.uv.empty()) {
    m_.tagliate.clear();
    m_.inizi_contorni.assign(1, 0);
    m_.contorni.clear();
  }

  // Makes room for what face f, whose corners ended at fine in the file,
  // gives back: facce faces of angoli corners in all.
  void prepara(std::size_t f, std::uint32_t fine, std::size_t facce,
               std::size_t angoli) {
    if (!a_parte_ && (facce_ + facce > f + 1 || angoli_ + angoli > fine)) {
      a_parte_ = true;
      tagli_a_parte_ = m_.tagliate.size();
    }
  }

  // One face that stays, with the colour of face f of the file: its
  // points c and, where the mesh has them, its corners' colours v and
  // texture coordinates uv (2 a corner).
  void aggiungi(const std::uint32_t *c, const std::uint32_t *v, const float *uv,
                std::size_t n, std::size_t f) {
    float colore[3] = {0, 0, 0};
    if (colori_) std::copy_n(&m_.colori[3 * f], 3, colore);
    if (a_parte_) {
      resto_.angoli.insert(resto_.angoli.end(), c, c + n);
      if (varianti_)
        resto_.colori_angoli.insert(resto_.colori_angoli.end(), v, v + n);
      if (tessuta_) resto_.uv.insert(resto_.uv.end(), uv, uv + PASSO_UV * n);
      resto_.chiudi_faccia();
      if (colori_)
        resto_.colori.insert(resto_.colori.end(), colore, colore + 3);
      return;
    }
    std::copy_n(c, n, m_.angoli.begin() + angoli_);
    if (varianti_) std::copy_n(v, n, m_.colori_angoli.begin() + angoli_);
    if (tessuta_)
      std::copy_n(uv, PASSO_UV * n, m_.uv.begin() + PASSO_UV * angoli_);
    angoli_ += static_cast<std::uint32_t>(n);
    m_.inizi[++facce_] = angoli_;
    if (colori_) std::copy_n(colore, 3, &m_.colori[3 * (facce_ - 1)]);
  }

  // The last triangoli faces added are one face of the file cut, whose
  // outline runs along the n points c.
  void tagliata(std::size_t triangoli, const std::uint32_t *c, std::size_t n) {
    const std::size_t fine = a_parte_ ? resto_.nfacce() : facce_;
    m_.tagliate.insert(m_.tagliate.end(),
                       {static_cast<std::uint32_t>(fine - triangoli),
                        static_cast<std::uint32_t>(fine)});
    m_.contorni.insert(m_.contorni.end(), c, c + n);
    m_.inizi_contorni.push_back(static_cast<std::uint32_t>(m_.contorni.size()));
  }

  void chiudi() {
    m_.angoli.resize(angoli_);
    if (varianti_) m_.colori_angoli.resize(angoli_);
    if (tessuta_) m_.uv.resize(PASSO_UV * angoli_);
    m_.uv.insert(m_.uv.end(), resto_.uv.begin(), resto_.uv.end());
    m_.inizi.resize(facce_ + 1);
    if (colori_) m_.colori.resize(3 * facce_);
    m_.angoli.insert(m_.angoli.end(), resto_.angoli.begin(),
                     resto_.angoli.end());
    m_.colori_angoli.insert(m_.colori_angoli.end(),
                            resto_.colori_angoli.begin(),
                            resto_.colori_angoli.end());
    for (std::size_t f = 1; f < resto_.inizi.size(); ++f)
      m_.inizi.push_back(angoli_ + resto_.inizi[f]);
    m_.colori.insert(m_.colori.end(), resto_.colori.begin(),
                     resto_.colori.end());
    for (std::size_t k = tagli_a_parte_; a_parte_ && k < m_.tagliate.size();
         ++k)
      m_.tagliate[k] += static_cast<std::uint32_t>(facce_);
  }

 private:
  Maglia &m_;
  bool colori_, varianti_, tessuta_;
  std::size_t facce_ = 0;     // written in place
  std::uint32_t angoli_ = 0;  // their corners
  bool a_parte_ = false;
  std::size_t tagli_a_parte_ = 0;  // the first of tagliate counted in resto_
  Maglia resto_;
};

// A triangle has no corner to repeat but its own and is always taken, so
// it needs only the test of its area.
bool triangolo_tenuto(const Maglia &m, const std::uint32_t *c) {
  return c[0] != c[1] && c[1] != c[2] && c[2] != c[0] && !area_nulla(m, c, 3);
}

// The triangles of a face that the builders do not take as it is, those
// with an area, as places among its corners c.
void triangoli_tenuti(const Maglia &m, const std::uint32_t *c, std::size_t n,
                      std::vector<std::uint32_t> &triangoli) {
  triangoli.clear();
  triangola_posti(m, c, n, triangoli);
  std::size_t tenuti = 0;
  for (std::size_t t = 0; t < triangoli.size(); t += 3) {
    const std::uint32_t *p = &triangoli[t];
    const std::uint32_t punti[3] = {c[p[0]], c[p[1]], c[p[2]]};
    if (!ripete_angoli(punti, 3) && !area_nulla(m, punti, 3)) {
      std::copy_n(p, 3, &triangoli[tenuti]);
      tenuti += 3;
    }
  }
  triangoli.resize(tenuti);
}

// The corners' colours of the corners at places posti of the face whose
// corners begin at inizio, where the mesh has them by corner.
void varianti_di(const Maglia &m, std::uint32_t inizio,
                 const std::uint32_t *posti, std::size_t n,
                 std::vector<std::uint32_t> &v) {
  v.clear();
  if (m.colori_angoli.empty()) return;
  for (std::size_t i = 0; i < n; ++i)
    v.push_back(m.colori_angoli[inizio + posti[i]]);
}

// The same of the corners' texture coordinates, PASSO_UV a corner.
void uv_di(const Maglia &m, std::uint32_t inizio, const std::uint32_t *posti,
           std::size_t n, std::vector<float> &uv) {
  uv.clear();
  if (m.uv.empty()) return;
  for (std::size_t i = 0; i < n; ++i) {
    const float *q = &m.uv[PASSO_UV * (std::size_t(inizio) + posti[i])];
    uv.insert(uv.end(), q, q + PASSO_UV);
  }
}

}  // namespace

namespace {

// Whether m is made of triangles alone, every one with an area, and
// nothing by corner beside them: the sorting out then leaves m as it is,
// which this tells on threads, without the pass that rewrites it.
bool triangoli_tutti_tenuti(const Maglia &m) {
  const std::size_t nfacce = m.nfacce();
  if (m.angoli.size() != 3 * nfacce || m.inizi.empty() || m.inizi[0] != 0 ||
      !m.colori_angoli.empty() || !m.uv.empty())
    return false;
  std::vector<unsigned char> tenuti(fili_per(nfacce, PEZZO, 0), 1);
  in_parallelo(tenuti.size(), [&](std::size_t t) {
    const std::size_t da = nfacce * t / tenuti.size(),
                      a = nfacce * (t + 1) / tenuti.size();
    for (std::size_t f = da; f < a && tenuti[t]; ++f)
      tenuti[t] = m.inizi[f + 1] == 3 * (f + 1) &&
                  triangolo_tenuto(m, &m.angoli[3 * f]);
  });
  return std::find(tenuti.begin(), tenuti.end(), 0) == tenuti.end();
}

}  // namespace

std::size_t sistema_facce(Maglia &m, flusso::Avanzamento &avanzamento) {
  std::size_t nfacce = m.nfacce();
  if (nfacce > 0 && triangoli_tutti_tenuti(m)) {
    for (std::size_t f = 0; f < nfacce; f += PASSO_AVANZAMENTO)
      avanzamento.segna(flusso::FASE_SALDATURA,
                        static_cast<int>(50 + 50 * f / nfacce));
    m.tagliate.clear();
    m.inizi_contorni.assign(1, 0);
    m.contorni.clear();
    return nfacce;
  }
  std::vector<std::uint32_t> angoli, posti, varianti, triangoli;
  std::vector<float> uv;
  Sistemate sistemate(m);
  std::size_t rimaste = 0;
  std::uint32_t inizio = m.inizi[0];
  const std::uint32_t tre[3] = {0, 1, 2};
  for (std::size_t f = 0; f < nfacce; ++f) {
    if (f % PASSO_AVANZAMENTO == 0)
      avanzamento.segna(flusso::FASE_SALDATURA,
                        static_cast<int>(50 + 50 * f / nfacce));
    // Read before the faces kept are written over it.
    std::uint32_t fine = m.inizi[f + 1];
    const std::uint32_t *c = m.angoli.data() + inizio;
    std::size_t n = fine - inizio;
    const std::uint32_t primo = inizio;
    inizio = fine;
    if (n == 3) {
      std::uint32_t t[3] = {c[0], c[1], c[2]};
      if (!triangolo_tenuto(m, t)) continue;
      std::uint32_t v[3] = {0, 0, 0};
      varianti_di(m, primo, tre, 3, varianti);
      if (!varianti.empty()) std::copy_n(varianti.data(), 3, v);
      float u[3 * PASSO_UV] = {};
      if (!m.uv.empty()) std::copy_n(&m.uv[PASSO_UV * primo], 3 * PASSO_UV, u);
      sistemate.prepara(f, fine, 1, 3);
      sistemate.aggiungi(t, v, u, 3, f);
      ++rimaste;
      continue;
    }
    n = senza_ripetizioni(c, n, angoli, posti);
    if (n < 3 || area_nulla(m, angoli.data(), n)) continue;
    varianti_di(m, primo, posti.data(), n, varianti);
    uv_di(m, primo, posti.data(), n, uv);
    V3 asse = normale_newell(m, angoli.data(), n);
    if (disegnabile(m, angoli.data(), n, asse * (1 / lunghezza(asse)))) {
      sistemate.prepara(f, fine, 1, n);
      sistemate.aggiungi(angoli.data(), varianti.data(), uv.data(), n, f);
      ++rimaste;
      continue;
    }
    triangoli_tenuti(m, angoli.data(), n, triangoli);
    if (triangoli.empty()) continue;
    sistemate.prepara(f, fine, triangoli.size() / 3, triangoli.size());
    for (std::size_t t = 0; t < triangoli.size(); t += 3) {
      const std::uint32_t *p = &triangoli[t];
      const std::uint32_t tp[3] = {angoli[p[0]], angoli[p[1]], angoli[p[2]]};
      std::uint32_t tv[3] = {0, 0, 0};
      if (!varianti.empty())
        for (int k = 0; k < 3; ++k) tv[k] = varianti[p[k]];
      float tu[3 * PASSO_UV] = {};
      if (!uv.empty())
        for (int k = 0; k < 3; ++k)
          std::copy_n(&uv[PASSO_UV * p[k]], PASSO_UV, &tu[PASSO_UV * k]);
      sistemate.aggiungi(tp, tv, tu, 3, f);
    }
    sistemate.tagliata(triangoli.size() / 3, angoli.data(), n);
    ++rimaste;
  }
  if (rimaste == 0)
    throw ErroreFile("no faces: every face of the file has no area");
  sistemate.chiudi();
  return rimaste;
}

namespace {

// Moves point i to nuovo[i] in v (3 values a point) for every point kept,
// in place: each chain of moves is followed until it reaches a place whose
// point is dropped or already moved. Leaves nuovo all NESSUNO.
void sposta_punti(std::vector<std::uint32_t> &nuovo, std::vector<double> &v) {
  constexpr std::uint32_t NESSUNO = ~0u;
  for (std::size_t i = 0; i < nuovo.size(); ++i) {
    if (nuovo[i] == NESSUNO) continue;
    double portato[3];
    std::copy_n(&v[3 * i], 3, portato);
    std::uint32_t dove = nuovo[i];
    nuovo[i] = NESSUNO;
    while (nuovo[dove] != NESSUNO) {
      std::uint32_t poi = nuovo[dove];
      nuovo[dove] = NESSUNO;
      for (int k = 0; k < 3; ++k) std::swap(portato[k], v[3 * dove + k]);
      dove = poi;
    }
    std::copy_n(portato, 3, &v[3 * dove]);
  }
}

}  // namespace

void compatta(Maglia &m, std::vector<std::uint32_t> *compattazione) {
  constexpr std::uint32_t NESSUNO = ~0u;
  std::vector<std::uint32_t> nuovo(m.npunti(), NESSUNO);
  std::uint32_t usati = 0;
  bool in_ordine = true;
  for (std::uint32_t &a : m.angoli) {
    if (nuovo[a] == NESSUNO) {
      in_ordine = in_ordine && a == usati;
      nuovo[a] = usati++;
    }
    a = nuovo[a];
  }
  // Every point used, first used in its own order: nothing moves.
  if (in_ordine && usati == m.npunti()) return;
  // The file's directions go with their points, and those of a point
  // dropped with it.
  std::size_t tenute = 0;
  for (std::size_t k = 0; k < m.normali_di.size(); ++k) {
    if (nuovo[m.normali_di[k]] == NESSUNO) continue;
    m.normali_di[tenute] = nuovo[m.normali_di[k]];
    std::copy_n(&m.normali[3 * k], 3, &m.normali[3 * tenute]);
    ++tenute;
  }
  m.normali_di.resize(tenute);
  m.normali.resize(3 * tenute);
  for (std::uint32_t &p : m.contorni)
    if (p != NESSUN_PUNTO) p = nuovo[p];
  if (!m.colori_punti.empty() && m.colori_angoli.empty()) {
    std::vector<float> colori(3 * std::size_t(usati));
    for (std::size_t i = 0; i < nuovo.size(); ++i)
      if (nuovo[i] != NESSUNO)
        std::copy_n(&m.colori_punti[3 * i], 3, &colori[3 * nuovo[i]]);
    m.colori_punti = std::move(colori);
  }
  // The move takes the numbers apart as it goes.
  if (compattazione) *compattazione = nuovo;
  sposta_punti(nuovo, m.posizioni);
  m.posizioni.resize(3 * usati);
}

}  // namespace lettore
