#include "finitura.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "geometria.h"

namespace lettore {

namespace {

// Below this the signed volume (of a surface within the unit cube) is
// rounding: a flat or self-cancelling surface has no inside to face.
constexpr double VOLUME_NULLO = 1e-12;
const double COS_SPIGOLO = std::cos(45.0 * M_PI / 180);
constexpr double QUOTA_SPIGOLI = 0.02;

V3 centroide(const Maglia &m) {
  V3 c{0, 0, 0};
  for (std::size_t i = 0; i < m.npunti(); ++i)
    c = c + punto(m, static_cast<std::uint32_t>(i));
  return c * (1.0 / static_cast<double>(m.npunti()));
}

double volume_con_segno(const Maglia &m) {
  V3 c = centroide(m);
  double v = 0;
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    const std::uint32_t *a = m.faccia(f);
    V3 p0 = punto(m, a[0]) - c;
    for (std::uint32_t k = 1; k + 1 < m.nangoli(f); ++k)
      v += scalare(p0, vettoriale(punto(m, a[k]) - c, punto(m, a[k + 1]) - c));
  }
  return v / 6;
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

}  // namespace

void orienta_dentro(Maglia &m) {
  if (!(volume_con_segno(m) > VOLUME_NULLO)) return;
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    std::reverse(m.angoli.begin() + m.inizi[f] + 1,
                 m.angoli.begin() + m.inizi[f + 1]);
}

bool ha_spigoli(const Maglia &m) {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> lati;
  lati.reserve(m.angoli.size());
  for (std::size_t f = 0; f < m.nfacce(); ++f)
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k) {
      std::uint32_t a = m.faccia(f)[k], b = m.faccia(f)[(k + 1) % m.nangoli(f)];
      lati.emplace_back(std::min(a, b), std::max(a, b),
                        static_cast<std::uint32_t>(f));
    }
  std::sort(lati.begin(), lati.end());
  std::vector<V3> n = normali_facce(m);
  std::size_t interni = 0, spigoli = 0;
  for (std::size_t i = 0; i < lati.size();) {
    std::size_t j = i;
    while (j < lati.size() && std::get<0>(lati[j]) == std::get<0>(lati[i]) &&
           std::get<1>(lati[j]) == std::get<1>(lati[i]))
      ++j;
    // Only an edge between exactly two faces has one bend to measure.
    if (j - i == 2) {
      V3 a = n[std::get<2>(lati[i])], b = n[std::get<2>(lati[i + 1])];
      ++interni;
      if (scalare(a, b) < COS_SPIGOLO * lunghezza(a) * lunghezza(b)) ++spigoli;
    }
    i = j;
  }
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
  if (!(raggio > 0)) throw ErroreFile("all points coincide");
  for (std::size_t i = 0; i < m.npunti(); ++i)
    for (int k = 0; k < 3; ++k) {
      double &x = m.posizioni[3 * i + k];
      x = (x - (k == 0 ? c.x : k == 1 ? c.y : c.z)) / raggio;
    }
}

}  // namespace lettore
