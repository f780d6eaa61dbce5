#include "finitura.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fili.h"
#include "geometria.h"

namespace lettore {

namespace {

// Below this the signed volume of a piece, relative to its area to the
// power 3/2 (about 0.09 for a ball), is rounding: a flat or
// self-cancelling piece has no inside to face.
constexpr double VOLUME_NULLO = 1e-6;

constexpr std::uint32_t NESSUNO = ~0u;
// Below this share of its area as seen, what an open piece shows more of
// one side than of the other is no side to choose by.
constexpr double QUOTA_APERTA = 0.25;
// A face thinner than this (its height against its longest side) may be
// a fold.
constexpr double SPESSORE_RISVOLTO = 0.05;

V3 centroide(const Maglia &m) {
  V3 c{0, 0, 0};
  for (std::size_t i = 0; i < m.npunti(); ++i)
    c = c + punto(m, static_cast<std::uint32_t>(i));
  return c * (1.0 / static_cast<double>(m.npunti()));
}

// A face's normal kept for the tests of its direction (creases, folds,
// the nearest of the file's normals): floats, half the memory of a whole
// file's faces. Sums of normals take the faces' own in double.
struct Direzione {
  float x, y, z;
  operator V3() const { return {x, y, z}; }
};

// Below this many items a stage runs on one thread: a thread costs more
// than it saves.
constexpr std::size_t MIN_PER_FILO = 1 << 16;

std::vector<Direzione> normali_facce(const Maglia &m) {
  std::vector<Direzione> n(m.nfacce());
  a_tratti(m.nfacce(), MIN_PER_FILO, [&](std::size_t da, std::size_t a) {
    for (std::size_t f = da; f < a; ++f) {
      const V3 v = normale_newell(m, m.faccia(f), m.nangoli(f));
      n[f] = {float(v.x), float(v.y), float(v.z)};
    }
  });
  return n;
}

// One side of one face, its ends in increasing order; diritto when the
// face runs from a to b.
struct Lato {
  std::uint32_t a, b, faccia;
  bool diritto;
};

using Voce = LatiRaccolti::Voce;
constexpr std::uint32_t DIRITTO = LatiRaccolti::DIRITTO;

// Faces are fewer than corners, which a 32-bit count holds, over 3.
inline std::uint64_t chiave(const Voce &v) {
  return std::uint64_t(v.b) << 32 | (v.faccia & ~DIRITTO);
}

// Runs longer than this (the hub of a fan) are sorted as any long run is.
constexpr std::ptrdiff_t MAX_INSERIMENTO = 32;

// By higher end, then by face: most runs are of a few sides, which a sort
// made for thousands would only slow down.
void ordina(Voce *inizio, Voce *fine) {
  if (fine - inizio > MAX_INSERIMENTO) {
    std::sort(inizio, fine, [](const Voce &a, const Voce &b) {
      return chiave(a) < chiave(b);
    });
    return;
  }
  for (Voce *i = inizio + 1; i < fine; ++i) {
    const Voce v = *i;
    Voce *j = i;
    for (; j > inizio && chiave(*(j - 1)) > chiave(v); --j) *j = *(j - 1);
    *j = v;
  }
}

// Calls fai(lati, quanti) for every edge of the surface with the sides of
// the quanti faces that run along it, edges in the order of their ends
// and sides in the order of their faces: those whose lower end is from
// da to fino - 1, or all of them.
template <typename Fai>
void per_ogni_lato(const LatiRaccolti &r, Fai fai, std::size_t da = 0,
                   std::size_t fino = ~std::size_t(0)) {
  std::vector<Lato> lati;
  const std::size_t ultimo = std::min(fino, r.inizi.size() - 1);
  for (std::size_t a = da; a < ultimo; ++a) {
    const Voce *v = r.voci.data() + r.inizi[a],
               *fine = r.voci.data() + r.inizi[a + 1];
    while (v != fine) {
      lati.clear();
      const std::uint32_t b = v->b;
      for (; v != fine && v->b == b; ++v)
        lati.push_back({static_cast<std::uint32_t>(a), b, v->faccia & ~DIRITTO,
                        (v->faccia & DIRITTO) != 0});
      fai(lati.data(), lati.size());
    }
  }
}

// Unions made on several threads at once, over an array where each item
// hangs from a lesser one or is a root: links go only from the greater
// root to the lesser, so every set comes out hanging from its least
// member whatever the order the unions ran in. The atomic builtins work
// on the plain array that the stages after read as it is.
std::uint32_t radice_concorrente(std::uint32_t *padre, std::uint32_t i) {
  for (;;) {
    std::uint32_t p = __atomic_load_n(&padre[i], __ATOMIC_RELAXED);
    if (p == i) return i;
    const std::uint32_t nonno = __atomic_load_n(&padre[p], __ATOMIC_RELAXED);
    // Halving the path: i hangs from its grandparent, where it still hangs
    // from p.
    if (nonno != p)
      __atomic_compare_exchange_n(&padre[i], &p, nonno, false, __ATOMIC_RELAXED,
                                  __ATOMIC_RELAXED);
    i = nonno;
  }
}

void unisci_concorrente(std::uint32_t *padre, std::uint32_t i,
                        std::uint32_t j) {
  for (;;) {
    i = radice_concorrente(padre, i);
    j = radice_concorrente(padre, j);
    if (i == j) return;
    if (i < j) std::swap(i, j);
    std::uint32_t atteso = i;
    if (__atomic_compare_exchange_n(&padre[i], &atteso, j, false,
                                    __ATOMIC_RELAXED, __ATOMIC_RELAXED))
      return;
  }
}

// The corners' own colours and texture coordinates, where the mesh has
// them, turn with them.
void rovescia(Maglia &m, std::size_t f) {
  std::reverse(m.angoli.begin() + m.inizi[f] + 1,
               m.angoli.begin() + m.inizi[f + 1]);
  if (!m.colori_angoli.empty())
    std::reverse(m.colori_angoli.begin() + m.inizi[f] + 1,
                 m.colori_angoli.begin() + m.inizi[f + 1]);
  if (m.uv.empty()) return;
  for (std::size_t i = m.inizi[f] + 1, j = m.inizi[f + 1] - 1; i < j; ++i, --j)
    std::swap_ranges(&m.uv[PASSO_UV * i], &m.uv[PASSO_UV * i] + PASSO_UV,
                     &m.uv[PASSO_UV * j]);
}

// Pieces of faces joined across edges, each wound the way of its first
// face: a face that runs along an edge the same way as its neighbour is
// to be turned over. Union-find with the parity of each face against its
// parent; a piece's root is its first face.
class Pezzi {
 public:
  explicit Pezzi(std::size_t n) : padre_(n), parita_(n, 0) {
    for (std::size_t f = 0; f < n; ++f)
      padre_[f] = static_cast<std::uint32_t>(f);
  }

  // g is to be wound against f when diversi. Where the pieces are joined
  // already the edge is passed over, as a surface that cannot be wound
  // alike (a Moebius strip) leaves some.
  void unisci(std::uint32_t f, std::uint32_t g, bool diversi) {
    bool pf, pg;
    const std::uint32_t rf = radice(f, pf), rg = radice(g, pg);
    if (rf == rg) return;
    const std::uint32_t sotto = std::max(rf, rg);
    padre_[sotto] = std::min(rf, rg);
    parita_[sotto] = pf != pg ? !diversi : diversi;
  }

  // Numbers the pieces in the order of their first faces: padre becomes
  // each face's piece, parita whether it is turned over. Returns the
  // number of pieces.
  std::uint32_t numera() {
    for (std::size_t f = 0; f < padre_.size(); ++f) {
      bool p;
      padre_[f] = radice(static_cast<std::uint32_t>(f), p);
      parita_[f] = p;
    }
    // Each root is reached before the faces under it, which take its
    // number from where it stood.
    std::uint32_t quanti = 0;
    for (std::size_t f = 0; f < padre_.size(); ++f)
      padre_[f] = padre_[f] == f ? quanti++ : padre_[padre_[f]];
    return quanti;
  }

  std::vector<std::uint32_t> padre_;
  std::vector<char> parita_;

 private:
  std::uint32_t radice(std::uint32_t f, bool &p) {
    std::uint32_t r = f;
    p = false;
    while (padre_[r] != r) {
      p = p != bool(parita_[r]);
      r = padre_[r];
    }
    // Every face on the way now hangs from the root, with its parity to it.
    bool q = p;
    while (padre_[f] != r && f != r) {
      const std::uint32_t su = padre_[f];
      const bool q_su = q != bool(parita_[f]);
      padre_[f] = r;
      parita_[f] = q;
      f = su;
      q = q_su;
    }
    return r;
  }
};

}  // namespace

// The sides are gathered under their lower ends, each point's few sorted
// on their own: no sort of all of them, and no map.
LatiRaccolti raccogli_lati(const Maglia &m) {
  LatiRaccolti r;
  const std::size_t np = m.npunti();
  // Counts, then each count to the end of its run, then each run filled
  // from its end back to its start.
  r.inizi.assign(np + 1, 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t *c = m.faccia(f), n = m.nangoli(f);
    for (std::uint32_t k = 0; k < n; ++k)
      ++r.inizi[std::min(c[k], c[k + 1 == n ? 0 : k + 1])];
  }
  for (std::size_t i = 1; i <= np; ++i) r.inizi[i] += r.inizi[i - 1];
  r.voci.resize(r.inizi[np]);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t *c = m.faccia(f), n = m.nangoli(f);
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t a = c[k], b = c[k + 1 == n ? 0 : k + 1];
      r.voci[--r.inizi[std::min(a, b)]] = {
          std::max(a, b),
          static_cast<std::uint32_t>(f) | (a < b ? DIRITTO : 0)};
    }
  }
  a_tratti(np, MIN_PER_FILO, [&](std::size_t da, std::size_t a) {
    for (; da < a; ++da)
      ordina(r.voci.data() + r.inizi[da], r.voci.data() + r.inizi[da + 1]);
  });
  return r;
}

bool aperta(const LatiRaccolti &lati) {
  // Each point's sides are sorted by their higher end: a side alone is
  // one whose neighbours in the run end elsewhere.
  for (std::size_t a = 0; a + 1 < lati.inizi.size(); ++a)
    for (std::uint32_t i = lati.inizi[a]; i < lati.inizi[a + 1]; ++i) {
      const std::uint32_t b = lati.voci[i].b;
      const bool come_prima = i > lati.inizi[a] && lati.voci[i - 1].b == b;
      const bool come_dopo =
          i + 1 < lati.inizi[a + 1] && lati.voci[i + 1].b == b;
      if (!come_prima && !come_dopo) return true;
    }
  return false;
}

void orienta_dentro(Maglia &m) {
  orienta_dentro(m, raccogli_lati(m));
}

namespace {

// The pieces of a surface whose faces are all wound alike along every edge
// they share, as most files' are: none is to be turned over against
// another, and the pieces are joined on threads. False, with what was
// joined to be thrown away, when some edge has two faces wound alike.
bool unisci_concordi(const LatiRaccolti &lati, Pezzi &pezzi,
                     std::vector<char> &aperta) {
  std::atomic<bool> discordi{false};
  std::uint32_t *padre = pezzi.padre_.data();
  a_tratti(
      lati.inizi.size() - 1, MIN_PER_FILO, [&](std::size_t da, std::size_t a) {
        per_ogni_lato(
            lati,
            [&](const Lato *l, std::size_t quanti) {
              if (quanti == 1)
                __atomic_store_n(&aperta[l->faccia], char(1), __ATOMIC_RELAXED);
              if (quanti != 2 || discordi.load(std::memory_order_relaxed))
                return;
              if (l[0].diritto == l[1].diritto)
                discordi = true;
              else
                unisci_concorrente(padre, l[0].faccia, l[1].faccia);
            },
            da, a);
      });
  return !discordi;
}

}  // namespace

void orienta_dentro(Maglia &m, const LatiRaccolti &lati) {
  Pezzi pezzi(m.nfacce());
  // A piece with a side that no other face shares is open.
  std::vector<char> aperta(m.nfacce(), 0);
  if (!unisci_concordi(lati, pezzi, aperta)) {
    pezzi = Pezzi(m.nfacce());
    per_ogni_lato(lati, [&](const Lato *l, std::size_t quanti) {
      if (quanti == 2)
        pezzi.unisci(l[0].faccia, l[1].faccia, l[0].diritto == l[1].diritto);
    });
  }
  const std::uint32_t npezzi = pezzi.numera();
  const std::vector<std::uint32_t> &pezzo = pezzi.padre_;
  std::vector<char> aperto(npezzi, 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    if (pezzi.parita_[f]) rovescia(m, f);
    aperto[pezzo[f]] = aperto[pezzo[f]] || aperta[f];
  }
  aperta = std::vector<char>();
  // Each piece's volume about its own centre, and its area, in one pass
  // over the centres first; and its area as the viewer, who looks down
  // -z, sees it: signed by the side shown, and in all.
  std::vector<V3> centri(npezzi, V3{0, 0, 0});
  std::vector<double> angoli(npezzi, 0), volumi(npezzi, 0), aree(npezzi, 0),
      verso_vista(npezzi, 0), vista_assoluta(npezzi, 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      centri[pezzo[f]] = centri[pezzo[f]] + punto(m, m.faccia(f)[k]);
      angoli[pezzo[f]] += 1;
    }
  for (std::uint32_t i = 0; i < npezzi; ++i)
    centri[i] = centri[i] * (1 / angoli[i]);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t *a = m.faccia(f);
    V3 c = centri[pezzo[f]], p0 = punto(m, a[0]) - c;
    for (std::uint32_t k = 1; k + 1 < m.nangoli(f); ++k)
      volumi[pezzo[f]] +=
          scalare(p0, vettoriale(punto(m, a[k]) - c, punto(m, a[k + 1]) - c)) /
          6;
    V3 n = normale_newell(m, a, m.nangoli(f));
    aree[pezzo[f]] += lunghezza(n) / 2;
    verso_vista[pezzo[f]] += n.z;
    vista_assoluta[pezzo[f]] += std::fabs(n.z);
  }
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t i = pezzo[f];
    // An open piece faces the viewer with its lit side, the side its
    // normals leave from: most of its area as seen wound clockwise. A
    // shell with a small hole shows as much of one side as of the other,
    // and is taken for closed.
    if (aperto[i] &&
        std::fabs(verso_vista[i]) > QUOTA_APERTA * vista_assoluta[i]) {
      if (verso_vista[i] > 0) rovescia(m, f);
      continue;
    }
    // Outward-wound closed pieces have a positive volume.
    if (volumi[i] > VOLUME_NULLO * aree[i] * std::sqrt(aree[i])) rovescia(m, f);
  }
}

namespace {

// Union-find over the corners of the faces.
struct Gruppi {
  std::vector<std::uint32_t> padre;
  explicit Gruppi(std::size_t n) : padre(n) {
    a_tratti(n, MIN_PER_FILO, [&](std::size_t da, std::size_t a) {
      for (std::size_t i = da; i < a; ++i)
        padre[i] = static_cast<std::uint32_t>(i);
    });
  }
  std::uint32_t radice(std::uint32_t i) {
    while (padre[i] != i) i = padre[i] = padre[padre[i]];
    return i;
  }
  // The root is the first corner of its group.
  void unisci(std::uint32_t i, std::uint32_t j) {
    i = radice(i), j = radice(j);
    if (i != j) padre[std::max(i, j)] = std::min(i, j);
  }
};

// The corner of face f at point a (a face names each point once).
std::uint32_t angolo_di(const Maglia &m, std::size_t f, std::uint32_t a) {
  for (std::uint32_t k = 0; k < m.nangoli(f); ++k)
    if (m.faccia(f)[k] == a) return m.inizi[f] + k;
  return NESSUNO;
}

V3 normale_file(const Maglia &m, std::uint32_t k) {
  return {m.normali[3 * k], m.normali[3 * k + 1], m.normali[3 * k + 2]};
}

// The cosine of the angle between one of the file's directions and a
// face's normal; 0 for a face of no area.
double coseno(V3 direzione, Direzione faccia) {
  const double l = lunghezza(faccia);
  return l > 0 ? scalare(direzione, faccia) / l : 0;
}

// For each corner, the file's direction at its point nearest to its
// face's plane, or NESSUNO where the file gives its point none that fits
// the face; empty when the file gives none at all. The faces are wound
// anew by now, but alike across each piece, so each direction still shows
// which side of the face it was given for: the one it takes with its own
// face, the face it is nearest to. It fits a face of its point on that
// side only: a direction given for one face is no normal of a face it
// points away from, or runs along.
std::vector<std::uint32_t> normali_scelte(const Maglia &m,
                                          const std::vector<Direzione> &facce) {
  if (m.normali_di.empty()) return {};
  std::vector<std::uint32_t> inizi(m.npunti() + 1, 0), di(m.normali_di.size());
  for (std::uint32_t p : m.normali_di) ++inizi[p + 1];
  for (std::size_t i = 0; i < m.npunti(); ++i) inizi[i + 1] += inizi[i];
  std::vector<std::uint32_t> pieno(inizi.begin(), inizi.end() - 1);
  for (std::size_t k = 0; k < m.normali_di.size(); ++k)
    di[pieno[m.normali_di[k]]++] = static_cast<std::uint32_t>(k);
  pieno = std::vector<std::uint32_t>();
  // Of each direction, its cosine with its own face.
  std::vector<float> propria(m.normali_di.size(), 0.0f);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c)
      for (std::uint32_t k = inizi[m.angoli[c]]; k < inizi[m.angoli[c] + 1];
           ++k) {
        const float d = float(coseno(normale_file(m, di[k]), facce[f]));
        if (std::fabs(d) > std::fabs(propria[di[k]])) propria[di[k]] = d;
      }
  std::vector<std::uint32_t> scelta(m.angoli.size(), NESSUNO);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
      const std::uint32_t a = m.angoli[c];
      double migliore = 0;
      for (std::uint32_t k = inizi[a]; k < inizi[a + 1]; ++k) {
        const double d = coseno(normale_file(m, di[k]), facce[f]);
        if (d * propria[di[k]] > 0 && std::fabs(d) > migliore)
          migliore = std::fabs(d), scelta[c] = di[k];
      }
    }
  return scelta;
}

bool liscio(V3 a, V3 b) {
  static const double coseno = std::cos(ANGOLO_PIEGA * M_PI / 180);
  return scalare(a, b) >= coseno * lunghezza(a) * lunghezza(b);
}

// Twice the area of a face against the square of its longest side: its
// height relative to its length, for a triangle.
double spessore(const Maglia &m, std::size_t f, V3 normale) {
  double lato = 0;
  for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
    V3 e = punto(m, m.faccia(f)[(k + 1) % m.nangoli(f)]) -
           punto(m, m.faccia(f)[k]);
    lato = std::max(lato, scalare(e, e));
  }
  return lato > 0 ? lunghezza(normale) / lato : 0;
}

// An edge between two faces that meet at more than the crease angle.
struct Piega {
  std::uint32_t f, h, a, b;
};

// The folds: slivers standing across a surface that goes on smoothly on
// either side of them (a simplifier leaves a few). A fold's own plane
// says nothing of the surface, so it makes no crease: its corners share
// the points of the faces about it. Only a face along a crease can be
// one.
std::vector<char> risvolti(const Maglia &m, const std::vector<Direzione> &facce,
                           const std::vector<Piega> &pieghe) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vicini;
  vicini.reserve(2 * pieghe.size());
  for (const Piega &p : pieghe) {
    vicini.emplace_back(p.f, p.h);
    vicini.emplace_back(p.h, p.f);
  }
  std::sort(vicini.begin(), vicini.end());
  std::vector<char> risvolto(m.nfacce(), 0);
  for (std::size_t i = 0; i < vicini.size();) {
    std::size_t j = i;
    while (j < vicini.size() && vicini[j].first == vicini[i].first) ++j;
    std::uint32_t f = vicini[i].first;
    if (spessore(m, f, facce[f]) < SPESSORE_RISVOLTO)
      for (std::size_t a = i; a < j && !risvolto[f]; ++a)
        for (std::size_t b = a + 1; b < j && !risvolto[f]; ++b)
          risvolto[f] =
              liscio(facce[vicini[a].second], facce[vicini[b].second]);
    i = j;
  }
  return risvolto;
}

// A point's unit normal from the sum about it; faces that cancel about a
// point (a sheet folded flat) leave the direction into the middle, which
// still lights the point.
V3 unitaria(V3 n, V3 centro, V3 p) {
  if (!(lunghezza(n) > 0)) n = centro - p;
  if (!(lunghezza(n) > 0)) n = {0, 0, 1};
  return n * (1 / lunghezza(n));
}

void metti_normale(std::vector<double> &normali, std::size_t i, V3 n) {
  normali[3 * i] = n.x, normali[3 * i + 1] = n.y, normali[3 * i + 2] = n.z;
}

// A point's colour as the split tells points apart: r, g, b and, where
// the surface shows images, u, v and the image.
constexpr int MAX_CHIAVE = 3 + int(PASSO_UV);

bool stesso_colore(const float *a, const float *b, int k) {
  for (int i = 0; i < k; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The colour a corner of face f takes in the surface as drawn: the face's
// own, else its point's, else none (SENZA_COLORE).
const float *colore_disegnato(const Maglia &m, std::size_t f, std::size_t c) {
  static const float nessuno[3] = {SENZA_COLORE, 0, 0};
  if (!m.colori.empty() && !senza_colore(&m.colori[3 * f]))
    return &m.colori[3 * f];
  const float *p = colore_di_angolo(m, c);
  return p ? p : nessuno;
}

// A group's points of different colours are chained from its first, up
// to this many; a group with more (the hub of a fan of faces of many
// colours) finds the rest by its colour in a table, so that no corner
// walks a long chain.
constexpr int MAX_CATENA = 16;

// A point of one group and one colour, as the table finds it.
struct GruppoColore {
  std::uint32_t gruppo, rgb[MAX_CHIAVE];
  bool operator==(const GruppoColore &o) const {
    return gruppo == o.gruppo &&
           std::equal(std::begin(rgb), std::end(rgb), std::begin(o.rgb));
  }
};

struct HashGruppoColore {
  std::size_t operator()(const GruppoColore &k) const {
    std::uint64_t h = k.gruppo;
    for (std::uint32_t c : k.rgb) h = (h ^ c) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// The corners that share a point of the split surface: a group of the
// corners of one point that share its normal, and within it those of one
// colour.
struct Divisione {
  std::vector<double> posizioni;         // of each point
  std::vector<V3> somme;                 // of each group: its faces' normals
  std::vector<std::uint32_t> direzione;  // of each group, when the file
                                         // gives directions
  // With colours: each point's colour (chiave floats) and group, and the
  // points of one group chained from its first.
  int chiave = 3;
  std::vector<float> colori;
  std::vector<std::uint32_t> gruppo, seguente, primo;
  std::unordered_map<GruppoColore, std::uint32_t, HashGruppoColore> oltre;

  // The point of group g in colour c, made when there is none yet.
  std::uint32_t punto_di(std::uint32_t g, const float *c) {
    std::uint32_t p = primo[g];
    int passi = 0;
    for (; p != NESSUNO; p = seguente[p], ++passi)
      if (stesso_colore(&colori[std::size_t(chiave) * p], c, chiave)) return p;
    GruppoColore k{g, {}};
    if (passi == MAX_CATENA) {
      std::memcpy(k.rgb, c, sizeof(float) * std::size_t(chiave));
      const auto trovato = oltre.find(k);
      if (trovato != oltre.end()) return trovato->second;
    }
    p = static_cast<std::uint32_t>(gruppo.size());
    colori.insert(colori.end(), c, c + chiave);
    gruppo.push_back(g);
    seguente.push_back(NESSUNO);
    if (passi == MAX_CATENA) {
      oltre.emplace(k, p);
    } else {
      seguente.back() = primo[g];
      primo[g] = p;
    }
    return p;
  }
};

// normale_newell over points held in posizioni, number for number.
V3 normale_newell_di(const std::vector<double> &posizioni,
                     const std::uint32_t *c, std::size_t n) {
  const auto in = [&](std::uint32_t i) {
    const double *q = &posizioni[3 * std::size_t(i)];
    return V3{q[0], q[1], q[2]};
  };
  V3 s{0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    V3 a = in(c[i]), b = in(c[(i + 1) % n]);
    s = s + V3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
               (a.x - b.x) * (a.y + b.y)};
  }
  return s;
}

// The points of the split surface where no colour splits them further,
// on threads: one for each group of corners (padre: each corner's root,
// its first corner), numbered in the order of the roots, each corner
// renumbered to its group's point, and each group's sum of its faces'
// normals added up in the order of the faces, as one thread adds it.
void punti_dei_gruppi(Maglia &m, std::vector<std::uint32_t> &padre,
                      const std::vector<std::uint32_t> &scelta, Divisione &d) {
  const std::size_t n = m.angoli.size();
  const unsigned fili = fili_per(n, MIN_PER_FILO, 0);
  const auto da = [&](std::size_t i) { return n * i / fili; };
  std::vector<char> radice(n);
  std::vector<std::uint32_t> primi(fili + 1, 0);
  in_parallelo(fili, [&](std::size_t i) {
    std::uint32_t quanti = 0;
    for (std::size_t c = da(i); c < da(i + 1); ++c) {
      radice[c] = padre[c] == c;
      quanti += std::uint32_t(radice[c]);
    }
    primi[i + 1] = quanti;
  });
  for (unsigned i = 0; i < fili; ++i) primi[i + 1] += primi[i];
  const std::uint32_t gruppi = primi[fili];
  d.posizioni.resize(3 * std::size_t(gruppi));
  d.somme.assign(gruppi, V3{0, 0, 0});
  if (!scelta.empty()) d.direzione.resize(gruppi);
  in_parallelo(fili, [&](std::size_t i) {
    std::uint32_t gruppo = primi[i];
    for (std::size_t c = da(i); c < da(i + 1); ++c) {
      if (!radice[c]) continue;
      std::copy_n(m.punto(m.angoli[c]), 3,
                  &d.posizioni[3 * std::size_t(gruppo)]);
      if (!scelta.empty()) d.direzione[gruppo] = scelta[c];
      padre[c] = gruppo++;
    }
  });
  // Every root stands before its corners, with its number in place now.
  in_parallelo(fili, [&](std::size_t i) {
    for (std::size_t c = da(i); c < da(i + 1); ++c) {
      if (!radice[c]) padre[c] = padre[padre[c]];
      m.angoli[c] = padre[c];
    }
  });
  // Each thread sums its own range of groups over every face, in order.
  in_parallelo(fili, [&](std::size_t i) {
    const std::uint32_t primo = std::uint32_t(std::uint64_t(gruppi) * i / fili),
                        oltre = std::uint32_t(std::uint64_t(gruppi) * (i + 1) /
                                              fili);
    for (std::size_t f = 0; f < m.nfacce(); ++f) {
      const std::uint32_t *c = m.faccia(f), k = m.nangoli(f);
      bool sua = false;
      for (std::uint32_t j = 0; j < k && !sua; ++j)
        sua = c[j] >= primo && c[j] < oltre;
      if (!sua) continue;
      const V3 normale = normale_newell_di(d.posizioni, c, k);
      for (std::uint32_t j = 0; j < k; ++j)
        if (c[j] >= primo && c[j] < oltre)
          d.somme[c[j]] = d.somme[c[j]] + normale;
    }
  });
}

}  // namespace

void dividi_pieghe(Maglia &m, bool per_colore) {
  dividi_pieghe(m, per_colore, raccogli_lati(m));
}

void dividi_pieghe(Maglia &m, bool per_colore, LatiRaccolti lati) {
  per_colore = per_colore &&
               (!m.colori.empty() || !m.colori_punti.empty() || !m.uv.empty());
  const bool tessuta = per_colore && !m.uv.empty();
  std::vector<Direzione> facce = normali_facce(m);
  const std::vector<std::uint32_t> scelta = normali_scelte(m, facce);
  auto scelta_di = [&](std::size_t c) {
    return scelta.empty() ? NESSUNO : scelta[c];
  };
  Gruppi g(m.angoli.size());
  // Where the file gives directions, the corners that take the same one
  // share a point.
  if (!scelta.empty()) {
    std::vector<std::uint32_t> primo(m.normali_di.size(), NESSUNO);
    for (std::size_t c = 0; c < m.angoli.size(); ++c) {
      if (scelta[c] == NESSUNO) continue;
      if (primo[scelta[c]] == NESSUNO)
        primo[scelta[c]] = static_cast<std::uint32_t>(c);
      else
        g.unisci(primo[scelta[c]], static_cast<std::uint32_t>(c));
    }
  }
  // Elsewhere, the corners of two faces that meet along an edge at no
  // more than the crease angle, or where one of them is a fold; the
  // creases are kept until the folds are known.
  auto unisci_lato = [&](std::uint32_t f, std::uint32_t h, std::uint32_t a,
                         std::uint32_t b) {
    for (std::uint32_t p : {a, b}) {
      std::uint32_t cf = angolo_di(m, f, p), ch = angolo_di(m, h, p);
      if (scelta_di(cf) == NESSUNO) g.unisci(cf, ch);
    }
  };
  // On threads, each over the edges under a range of points, its creases
  // gathered on their own and then taken in the order of their ranges.
  const std::size_t np = lati.inizi.size() - 1;
  const unsigned tratti = fili_per(np, MIN_PER_FILO, 0);
  std::vector<std::vector<Piega>> pieghe_dei_tratti(tratti);
  in_parallelo(tratti, [&](std::size_t i) {
    std::vector<Piega> &proprie = pieghe_dei_tratti[i];
    per_ogni_lato(
        lati,
        [&](const Lato *l, std::size_t quanti) {
          if (quanti != 2) return;
          const std::uint32_t f = l[0].faccia, h = l[1].faccia;
          if (!liscio(facce[f], facce[h])) {
            proprie.push_back({f, h, l->a, l->b});
            return;
          }
          for (std::uint32_t p : {l->a, l->b}) {
            const std::uint32_t cf = angolo_di(m, f, p),
                                ch = angolo_di(m, h, p);
            if (scelta_di(cf) == NESSUNO)
              unisci_concorrente(g.padre.data(), cf, ch);
          }
        },
        np * i / tratti, np * (i + 1) / tratti);
  });
  lati = LatiRaccolti();
  std::vector<Piega> pieghe;
  for (const std::vector<Piega> &proprie : pieghe_dei_tratti)
    pieghe.insert(pieghe.end(), proprie.begin(), proprie.end());
  pieghe_dei_tratti = std::vector<std::vector<Piega>>();
  const std::vector<char> risvolto = risvolti(m, facce, pieghe);
  for (const Piega &p : pieghe)
    if (risvolto[p.f] || risvolto[p.h]) unisci_lato(p.f, p.h, p.a, p.b);
  pieghe = std::vector<Piega>();
  // One point for each group (and colour), in the order of the corners.
  // A group's root is its first corner, so each corner finds its root's
  // number where the root stood.
  for (std::size_t c = 0; c < m.angoli.size(); ++c)
    g.padre[c] = g.radice(static_cast<std::uint32_t>(c));
  // At least one point for each of the file's: room for that many at once.
  Divisione d;
  d.chiave = tessuta ? MAX_CHIAVE : 3;
  d.posizioni.reserve(3 * m.npunti());
  d.somme.reserve(m.npunti());
  if (per_colore) {
    d.primo.reserve(m.npunti());
    d.colori.reserve(std::size_t(d.chiave) * m.npunti());
    d.gruppo.reserve(m.npunti());
    d.seguente.reserve(m.npunti());
  }
  facce = std::vector<Direzione>();
  if (!per_colore) punti_dei_gruppi(m, g.padre, scelta, d);
  for (std::size_t f = 0; f < m.nfacce() && per_colore; ++f) {
    const V3 normale = normale_newell(m, m.faccia(f), m.nangoli(f));
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
      std::uint32_t &gruppo = g.padre[c];
      if (gruppo == c) {
        gruppo = static_cast<std::uint32_t>(d.somme.size());
        d.somme.push_back({0, 0, 0});
        if (!scelta.empty()) d.direzione.push_back(scelta[c]);
        if (per_colore) d.primo.push_back(NESSUNO);
      } else {
        gruppo = g.padre[gruppo];
      }
      d.somme[gruppo] = d.somme[gruppo] + normale;
      std::uint32_t nuovo = gruppo;
      if (per_colore) {
        float chiave[MAX_CHIAVE] = {};
        std::copy_n(colore_disegnato(m, f, c), 3, chiave);
        if (tessuta) std::copy_n(&m.uv[PASSO_UV * c], PASSO_UV, chiave + 3);
        nuovo = d.punto_di(gruppo, chiave);
      }
      if (3 * std::size_t(nuovo) == d.posizioni.size()) {
        const double *q = m.punto(m.angoli[c]);
        d.posizioni.insert(d.posizioni.end(), q, q + 3);
      }
      m.angoli[c] = nuovo;
    }
  }
  g = Gruppi(0);
  const V3 centro = centroide(m);
  m.posizioni = std::move(d.posizioni);
  const std::vector<double> file = std::move(m.normali);
  // Each group's normal: the file's direction turned to the faces' side,
  // or the area-weighted sum of its faces' normals (Newell's normal is
  // twice the area vector).
  for (std::size_t i = 0; i < d.somme.size(); ++i) {
    V3 n = d.somme[i];
    if (!d.direzione.empty() && d.direzione[i] != NESSUNO) {
      const double *q = &file[3 * d.direzione[i]];
      V3 v{q[0], q[1], q[2]};
      n = scalare(v, n) < 0 ? v * -1 : v;
    }
    d.somme[i] = n;
  }
  m.normali.assign(m.posizioni.size(), 0.0);
  for (std::size_t i = 0; i < m.npunti(); ++i) {
    const std::size_t gruppo = per_colore ? d.gruppo[i] : i;
    metti_normale(m.normali, i,
                  unitaria(d.somme[gruppo], centro,
                           punto(m, static_cast<std::uint32_t>(i))));
  }
  m.normali_di.clear();
  if (per_colore && !tessuta) {
    m.colori_punti = std::move(d.colori);
    m.colori_angoli.clear();
  } else if (tessuta) {
    m.colori_punti.resize(3 * m.npunti());
    m.uv.resize(PASSO_UV * m.npunti());
    for (std::size_t i = 0; i < m.npunti(); ++i) {
      std::copy_n(&d.colori[MAX_CHIAVE * i], 3, &m.colori_punti[3 * i]);
      std::copy_n(&d.colori[MAX_CHIAVE * i + 3], PASSO_UV, &m.uv[PASSO_UV * i]);
    }
    m.colori_angoli.clear();
  }
}

void normali_lisce(Maglia &m) {
  std::vector<V3> somme(m.npunti(), V3{0, 0, 0});
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const V3 n = normale_newell(m, m.faccia(f), m.nangoli(f));
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k)
      somme[m.faccia(f)[k]] = somme[m.faccia(f)[k]] + n;
  }
  const V3 centro = centroide(m);
  m.normali.assign(m.posizioni.size(), 0.0);
  for (std::size_t i = 0; i < m.npunti(); ++i)
    metti_normale(
        m.normali, i,
        unitaria(somme[i], centro, punto(m, static_cast<std::uint32_t>(i))));
  m.normali_di.clear();
}

Cornice normalizza(Maglia &m) {
  V3 c = centroide(m);
  double raggio = 0;
  for (std::size_t i = 0; i < m.npunti(); ++i)
    raggio = std::max(raggio,
                      lunghezza(punto(m, static_cast<std::uint32_t>(i)) - c));
  esigi_punti_distinti(raggio > 0);
  const Cornice cornice = {{c.x, c.y, c.z}, raggio};
  for (std::size_t i = 0; i < m.npunti(); ++i)
    for (int k = 0; k < 3; ++k) {
      double &x = m.posizioni[3 * i + k];
      x = in_cornice(cornice, x, k);
    }
  return cornice;
}

}  // namespace lettore
