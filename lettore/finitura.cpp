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
const double COS_SPIGOLO = std::cos(45.0 * M_PI / 180);
constexpr double QUOTA_SPIGOLI = 0.02;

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

V3 leggi_normale(const Maglia &m, std::size_t i) {
  return {m.normali[3 * i], m.normali[3 * i + 1], m.normali[3 * i + 2]};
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

// Calls fai(f, g, concordi) for every edge between exactly two faces,
// concordi when the two run along it in opposite senses, as two faces of
// one consistently wound surface do. Other edges (open, or shared by
// more than two faces) have no one neighbour to go by.
template <typename Fai>
void per_ogni_lato_interno(const Maglia &m, Fai fai) {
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
    if (j - i == 2)
      fai(lati[i].faccia, lati[i + 1].faccia,
          lati[i].diritto != lati[i + 1].diritto);
    i = j;
  }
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
  constexpr std::uint32_t NESSUNO = ~0u;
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
  // Each piece's volume about its own centre, and its area, in one pass
  // over the centres first.
  std::vector<V3> centri(p.quanti, V3{0, 0, 0});
  std::vector<double> angoli(p.quanti, 0), volumi(p.quanti, 0),
      aree(p.quanti, 0);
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
    aree[p.pezzo[f]] += lunghezza(normale_newell(m, a, m.nangoli(f))) / 2;
  }
  // Outward-wound pieces have a positive volume.
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    std::uint32_t i = p.pezzo[f];
    if (volumi[i] > VOLUME_NULLO * aree[i] * std::sqrt(aree[i])) rovescia(m, f);
  }
}

bool ha_spigoli(const Maglia &m) {
  std::vector<V3> n = normali_facce(m);
  std::size_t interni = 0, spigoli = 0;
  per_ogni_lato_interno(m, [&](std::uint32_t f, std::uint32_t g, bool) {
    ++interni;
    if (scalare(n[f], n[g]) < COS_SPIGOLO * lunghezza(n[f]) * lunghezza(n[g]))
      ++spigoli;
  });
  return static_cast<double>(spigoli) >
         QUOTA_SPIGOLI * static_cast<double>(interni);
}

void normali_punti(Maglia &m) {
  std::vector<V3> facce = normali_facce(m), somme(m.npunti(), V3{0, 0, 0});
  // Newell's normal is twice the area vector: the sum weighs by area.
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k)
      somme[m.faccia(f)[k]] = somme[m.faccia(f)[k]] + facce[f];
  bool dal_file = !m.normali.empty();
  V3 c = centroide(m);
  m.normali.resize(m.posizioni.size());
  for (std::size_t i = 0; i < somme.size(); ++i) {
    V3 n = somme[i];
    if (dal_file) {
      V3 f = leggi_normale(m, i);
      if (lunghezza(f) > 0) n = scalare(f, n) < 0 ? f * -1 : f;
    }
    // Faces that cancel about a point (a sheet folded flat) leave the
    // direction into the middle, which still lights the point.
    if (!(lunghezza(n) > 0)) n = c - punto(m, static_cast<std::uint32_t>(i));
    if (!(lunghezza(n) > 0)) n = {0, 0, 1};
    n = n * (1 / lunghezza(n));
    m.normali[3 * i] = n.x, m.normali[3 * i + 1] = n.y,
                  m.normali[3 * i + 2] = n.z;
  }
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
