#include "finitura.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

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

std::vector<V3> normali_facce(const Maglia &m) {
  std::vector<V3> n(m.nfacce());
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    n[f] = normale_newell(m, m.faccia(f), m.nangoli(f));
  return n;
}

// One side of one face, its ends in increasing order; diritto when the
// face runs from a to b.
struct Lato {
  std::uint32_t a, b, faccia;
  bool diritto;
  bool operator<(const Lato &o) const {
    return std::tie(a, b, faccia) < std::tie(o.a, o.b, o.faccia);
  }
};

// Calls fai(lati, quanti) for every edge of the surface with the sides of
// the quanti faces that run along it.
template <typename Fai>
void per_ogni_lato(const Maglia &m, Fai fai) {
  std::vector<Lato> lati;
  lati.reserve(m.angoli.size());
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      std::uint32_t a = m.faccia(f)[k], b = m.faccia(f)[(k + 1) % m.nangoli(f)];
      lati.push_back({std::min(a, b), std::max(a, b),
                      static_cast<std::uint32_t>(f), a < b});
    }
  std::sort(lati.begin(), lati.end());
  for (std::size_t i = 0; i < lati.size();) {
    std::size_t j = i;
    while (j < lati.size() && lati[j].a == lati[i].a && lati[j].b == lati[i].b)
      ++j;
    fai(&lati[i], j - i);
    i = j;
  }
}

// Calls fai(f, g, concordi) for every edge between exactly two faces,
// concordi when the two run along it in opposite senses, as two faces of
// one consistently wound surface do. Other edges (open, or shared by
// more than two faces) have no one neighbour to go by.
template <typename Fai>
void per_ogni_lato_interno(const Maglia &m, Fai fai) {
  per_ogni_lato(m, [&](const Lato *l, std::size_t quanti) {
    if (quanti == 2)
      fai(l[0].faccia, l[1].faccia, l[0].diritto != l[1].diritto);
  });
}

void rovescia(Maglia &m, std::size_t f) {
  std::reverse(m.angoli.begin() + m.inizi[f] + 1,
               m.angoli.begin() + m.inizi[f + 1]);
}

// Pieces of faces joined across edges, each wound the way of its first
// face: a face that runs along an edge the same way as its neighbour is
// marked to be turned over.
struct Pezzi {
  std::vector<std::uint32_t> pezzo;  // of each face
  std::vector<char> rovesciata;      // of each face
  std::uint32_t quanti = 0;
};

Pezzi pezzi_concordi(const Maglia &m) {
  std::size_t n = m.nfacce();
  std::vector<std::uint32_t> inizi(n + 1, 0), vicini;
  std::vector<char> concorde;
  std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> coppie;
  per_ogni_lato_interno(m, [&](std::uint32_t f, std::uint32_t g, bool c) {
    coppie.emplace_back(f, g, c);
    ++inizi[f + 1], ++inizi[g + 1];
  });
  for (std::size_t f = 0; f < n; ++f) inizi[f + 1] += inizi[f];
  vicini.resize(inizi[n]);
  concorde.resize(inizi[n]);
  std::vector<std::uint32_t> pieno(inizi.begin(), inizi.end() - 1);
  for (auto [f, g, c] : coppie) {
    vicini[pieno[f]] = g, concorde[pieno[f]++] = c;
    vicini[pieno[g]] = f, concorde[pieno[g]++] = c;
  }
  Pezzi p{std::vector<std::uint32_t>(n, NESSUNO), std::vector<char>(n, 0)};
  std::vector<std::uint32_t> coda;
  for (std::size_t s = 0; s < n; ++s) {
    if (p.pezzo[s] != NESSUNO) continue;
    p.pezzo[s] = p.quanti;
    coda.assign(1, static_cast<std::uint32_t>(s));
    while (!coda.empty()) {
      std::uint32_t f = coda.back();
      coda.pop_back();
      for (std::uint32_t k = inizi[f]; k < inizi[f + 1]; ++k) {
        std::uint32_t g = vicini[k];
        if (p.pezzo[g] != NESSUNO) continue;
        p.pezzo[g] = p.quanti;
        p.rovesciata[g] = p.rovesciata[f] != !concorde[k];
        coda.push_back(g);
      }
    }
    ++p.quanti;
  }
  return p;
}

}  // namespace

void orienta_dentro(Maglia &m) {
  Pezzi p = pezzi_concordi(m);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    if (p.rovesciata[f]) rovescia(m, f);
  // A piece with a side that no other face shares is open.
  std::vector<char> aperto(p.quanti, 0);
  per_ogni_lato(m, [&](const Lato *l, std::size_t quanti) {
    if (quanti == 1) aperto[p.pezzo[l->faccia]] = 1;
  });
  // Each piece's volume about its own centre, and its area, in one pass
  // over the centres first; and its area as the viewer, who looks down
  // -z, sees it: signed by the side shown, and in all.
  std::vector<V3> centri(p.quanti, V3{0, 0, 0});
  std::vector<double> angoli(p.quanti, 0), volumi(p.quanti, 0),
      aree(p.quanti, 0), verso_vista(p.quanti, 0), vista_assoluta(p.quanti, 0);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      centri[p.pezzo[f]] = centri[p.pezzo[f]] + punto(m, m.faccia(f)[k]);
      angoli[p.pezzo[f]] += 1;
    }
  for (std::uint32_t i = 0; i < p.quanti; ++i)
    centri[i] = centri[i] * (1 / angoli[i]);
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t *a = m.faccia(f);
    V3 c = centri[p.pezzo[f]], p0 = punto(m, a[0]) - c;
    for (std::uint32_t k = 1; k + 1 < m.nangoli(f); ++k)
      volumi[p.pezzo[f]] +=
          scalare(p0, vettoriale(punto(m, a[k]) - c, punto(m, a[k + 1]) - c)) /
          6;
    V3 n = normale_newell(m, a, m.nangoli(f));
    aree[p.pezzo[f]] += lunghezza(n) / 2;
    verso_vista[p.pezzo[f]] += n.z;
    vista_assoluta[p.pezzo[f]] += std::fabs(n.z);
  }
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    std::uint32_t i = p.pezzo[f];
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
    for (std::size_t i = 0; i < n; ++i)
      padre[i] = static_cast<std::uint32_t>(i);
  }
  std::uint32_t radice(std::uint32_t i) {
    while (padre[i] != i) i = padre[i] = padre[padre[i]];
    return i;
  }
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

// For each corner, the file's direction at its point nearest to its
// face's plane, or NESSUNO where the file gives its point none.
std::vector<std::uint32_t> normali_scelte(const Maglia &m,
                                          const std::vector<V3> &facce) {
  std::vector<std::uint32_t> inizi(m.npunti() + 1, 0), di(m.normali_di.size());
  for (std::uint32_t p : m.normali_di) ++inizi[p + 1];
  for (std::size_t i = 0; i < m.npunti(); ++i) inizi[i + 1] += inizi[i];
  std::vector<std::uint32_t> pieno(inizi.begin(), inizi.end() - 1);
  for (std::size_t k = 0; k < m.normali_di.size(); ++k)
    di[pieno[m.normali_di[k]]++] = static_cast<std::uint32_t>(k);
  std::vector<std::uint32_t> scelta(m.angoli.size(), NESSUNO);
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
      std::uint32_t a = m.angoli[c];
      double migliore = -1;
      for (std::uint32_t k = inizi[a]; k < inizi[a + 1]; ++k) {
        double d = std::fabs(scalare(normale_file(m, di[k]), facce[f]));
        if (d > migliore) migliore = d, scelta[c] = di[k];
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

// The folds: slivers standing across a surface that goes on smoothly on
// either side of them (a simplifier leaves a few). A fold's own plane
// says nothing of the surface, so it makes no crease: its corners share
// the points of the faces about it.
std::vector<char> risvolti(const Maglia &m, const std::vector<V3> &facce) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vicini;
  per_ogni_lato_interno(m, [&](std::uint32_t f, std::uint32_t g, bool) {
    if (liscio(facce[f], facce[g])) return;
    vicini.emplace_back(f, g);
    vicini.emplace_back(g, f);
  });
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

}  // namespace

void dividi_pieghe(Maglia &m) {
  std::vector<V3> facce = normali_facce(m);
  std::vector<std::uint32_t> scelta = normali_scelte(m, facce);
  Gruppi g(m.angoli.size());
  // Where the file gives directions, the corners that take the same one
  // share a point.
  std::vector<std::uint32_t> primo(m.normali_di.size(), NESSUNO);
  for (std::size_t c = 0; c < m.angoli.size(); ++c) {
    if (scelta[c] == NESSUNO) continue;
    if (primo[scelta[c]] == NESSUNO)
      primo[scelta[c]] = static_cast<std::uint32_t>(c);
    else
      g.unisci(primo[scelta[c]], static_cast<std::uint32_t>(c));
  }
  // Elsewhere, the corners of two faces that meet along an edge at no
  // more than the crease angle, or where one of them is a fold.
  std::vector<char> risvolto = risvolti(m, facce);
  per_ogni_lato(m, [&](const Lato *l, std::size_t quanti) {
    if (quanti != 2) return;
    std::uint32_t f = l[0].faccia, h = l[1].faccia;
    if (!liscio(facce[f], facce[h]) && !risvolto[f] && !risvolto[h]) return;
    for (std::uint32_t a : {l->a, l->b}) {
      std::uint32_t cf = angolo_di(m, f, a), ch = angolo_di(m, h, a);
      if (scelta[cf] == NESSUNO) g.unisci(cf, ch);
    }
  });
  // One point for each group, in the order of the corners; its normal the
  // file's direction turned to the faces' side, or the area-weighted sum
  // of its faces' normals (Newell's normal is twice the area vector).
  std::vector<std::uint32_t> nuovo(m.angoli.size(), NESSUNO);
  std::vector<double> posizioni;
  std::vector<V3> somme;
  std::vector<std::uint32_t> direzione;
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
      std::uint32_t r = g.radice(c);
      if (nuovo[r] == NESSUNO) {
        nuovo[r] = static_cast<std::uint32_t>(somme.size());
        const double *q = m.punto(m.angoli[c]);
        posizioni.insert(posizioni.end(), q, q + 3);
        somme.push_back({0, 0, 0});
        direzione.push_back(scelta[c]);
      }
      somme[nuovo[r]] = somme[nuovo[r]] + facce[f];
    }
  for (std::size_t c = 0; c < m.angoli.size(); ++c)
    m.angoli[c] = nuovo[g.radice(static_cast<std::uint32_t>(c))];
  V3 centro = centroide(m);
  m.posizioni = std::move(posizioni);
  const std::vector<double> file = std::move(m.normali);
  m.normali.assign(m.posizioni.size(), 0.0);
  for (std::size_t i = 0; i < somme.size(); ++i) {
    V3 n = somme[i];
    if (direzione[i] != NESSUNO) {
      const double *q = &file[3 * direzione[i]];
      V3 d{q[0], q[1], q[2]};
      n = scalare(d, n) < 0 ? d * -1 : d;
    }
    // Faces that cancel about a point (a sheet folded flat) leave the
    // direction into the middle, which still lights the point.
    if (!(lunghezza(n) > 0))
      n = centro - punto(m, static_cast<std::uint32_t>(i));
    if (!(lunghezza(n) > 0)) n = {0, 0, 1};
    n = n * (1 / lunghezza(n));
    m.normali[3 * i] = n.x, m.normali[3 * i + 1] = n.y,
                  m.normali[3 * i + 2] = n.z;
  }
  m.normali_di.clear();
}

void normalizza(Maglia &m) {
  V3 c = centroide(m);
  double raggio = 0;
  for (std::size_t i = 0; i < m.npunti(); ++i)
    raggio = std::max(raggio,
                      lunghezza(punto(m, static_cast<std::uint32_t>(i)) - c));
  esigi_punti_distinti(raggio > 0);
  for (std::size_t i = 0; i < m.npunti(); ++i)
    for (int k = 0; k < 3; ++k) {
      double &x = m.posizioni[3 * i + k];
      x = (x - (k == 0 ? c.x : k == 1 ? c.y : c.z)) / raggio;
    }
}

}  // namespace lettore
