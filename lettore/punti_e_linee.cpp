#include "punti_e_linee.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "saldatura.h"

namespace lettore {

namespace {

std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

// Keeps the points that the segments name, in the order they first name
// them: a file's other points are no part of its lines.
void tieni_punti_dei_segmenti(Maglia &m) {
  if (m.segmenti.empty()) return;
  const bool colori = !m.colori_punti.empty();
  std::vector<std::uint32_t> nuovo(m.npunti(), NESSUN_PUNTO);
  std::vector<double> posizioni;
  std::vector<float> colori_punti;
  for (std::uint32_t &p : m.segmenti) {
    if (p >= m.npunti())
      throw ErroreFile("a line names a point that does not exist");
    if (nuovo[p] == NESSUN_PUNTO) {
      nuovo[p] = u32(posizioni.size() / 3);
      posizioni.insert(posizioni.end(), m.punto(p), m.punto(p) + 3);
      if (colori)
        colori_punti.insert(colori_punti.end(), &m.colori_punti[3 * p],
                            &m.colori_punti[3 * p] + 3);
    }
    p = nuovo[p];
  }
  m.posizioni = std::move(posizioni);
  m.colori_punti = std::move(colori_punti);
}

// The box about m's points, already in the frame it defines: centred on
// the origin, its corners at a radius of 1, numbered by bits (1 for the
// higher x, 2 for y, 4 for z). Its centre and scale into cornice.
Maglia scatola(const Maglia &m, Cornice &cornice) {
  double basso[3], alto[3];
  for (int k = 0; k < 3; ++k) basso[k] = alto[k] = m.posizioni[k];
  for (std::size_t i = 1; i < m.npunti(); ++i)
    for (int k = 0; k < 3; ++k) {
      basso[k] = std::min(basso[k], m.punto(i)[k]);
      alto[k] = std::max(alto[k], m.punto(i)[k]);
    }
  double mezzo[3], massimo = 0;
  for (int k = 0; k < 3; ++k) {
    cornice.centro[k] = (basso[k] + alto[k]) / 2;
    mezzo[k] = (alto[k] - basso[k]) / 2;
    massimo = std::max(massimo, mezzo[k]);
  }
  // Points closer than this to each other, beside coordinates of up to 1,
  // give no box whose corners the doubles tell apart.
  esigi_punti_distinti(massimo > MIN_LATO_SCATOLA);
  double raggio = 0;
  for (double &h : mezzo) {
    h = std::max(h, MIN_SPESSORE_SCATOLA * massimo);
    raggio += h * h;
  }
  cornice.raggio = std::sqrt(raggio);
  Maglia b;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) {
      const double h = mezzo[k] / cornice.raggio;
      b.posizioni.push_back(i >> k & 1 ? h : -h);
    }
  constexpr std::uint32_t FACCE[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6},
                                         {0, 1, 5, 4}, {2, 6, 7, 3},
                                         {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto &f : FACCE) {
    b.angoli.insert(b.angoli.end(), f, f + 4);
    b.chiudi_faccia();
  }
  return b;
}

// The points' colours, where the drawing takes them: a cloud's when
// every point has one (the record counts no points without colour), a
// line's segments' where both ends have one. The segments with an end
// without colour go first, in the slot's colour.
void colora(const Maglia &m, Intera &w) {
  if (m.colori_punti.empty()) return;
  const std::size_t n = m.npunti();
  std::vector<unsigned char> senza(n);
  for (std::size_t i = 0; i < n; ++i)
    senza[i] = senza_colore(&m.colori_punti[3 * i]);
  std::vector<std::uint32_t> segmenti;
  std::size_t senza_segmenti = 0;
  for (int quali = 1; quali >= 0; --quali) {
    for (std::size_t i = 0; i < m.segmenti.size(); i += 2) {
      const bool s = senza[m.segmenti[i]] || senza[m.segmenti[i + 1]];
      if (s == bool(quali))
        segmenti.insert(segmenti.end(), {m.segmenti[i], m.segmenti[i + 1]});
    }
    if (quali) senza_segmenti = segmenti.size() / 2;
  }
  const bool nessuno = m.segmenti.empty()
                           ? std::count(senza.begin(), senza.end(), 1) > 0
                           : senza_segmenti == segmenti.size() / 2;
  if (nessuno) return;
  w.spigoli = std::move(segmenti);
  w.testata.spigoli_senza_colore = u32(senza_segmenti);
  w.testata.colorata = 1;
  w.colori.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      w.colori[3 * i + k] = senza[i] ? 0.0f : m.colori_punti[3 * i + k];
}

}  // namespace

Adattata adatta_punti_e_linee(Maglia m) {
  m.normali = std::vector<double>();
  m.normali_di = std::vector<std::uint32_t>();
  m.colori = std::vector<float>();
  tieni_punti_dei_segmenti(m);
  Adattata a;
  Superficie &s = a.superficie;
  s.punti_grezzi = s.punti_file = static_cast<int>(m.npunti());
  riduci_scala(m);
  Maglia b = scatola(m, a.cornice);
  orienta_dentro(b);
  dividi_pieghe(b);
  s.smussato = 1;
  s.maglia = std::move(b);
  a.file = std::move(m);
  return a;
}

Intera intera_punti_e_linee(const Maglia &m, const Cornice &cornice) {
  Intera w;
  const std::size_t n = m.npunti();
  w.posizioni.resize(3 * n);
  for (std::size_t i = 0; i < 3 * n; ++i)
    w.posizioni[i] = float(in_cornice(cornice, m.posizioni[i], int(i % 3)));
  // Points and lines are drawn unlit: a normal of theirs would light
  // them by a surface they do not have. The stream carries one all the
  // same.
  w.normali.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i) w.normali[3 * i + 1] = 1.0f;
  w.spigoli = m.segmenti;
  const bool linee = !m.segmenti.empty();
  w.testata = {u32(n),
               0u,
               u32(w.spigoli.size() / 2),
               0u,
               0u,
               u32(w.spigoli.size() / 2),
               linee ? flusso::SEGNO_LINEE : flusso::SEGNO_PUNTI};
  colora(m, w);
  return w;
}

Intera grossolana_punti(const Intera &w) {
  const std::size_t n = w.testata.npunti, quanti = flusso::MAX_PUNTI_GROSSOLANA;
  if (w.testata.segni != flusso::SEGNO_PUNTI || n <= quanti) return Intera();
  Intera g;
  const bool colori = w.testata.colorata != 0;
  for (std::size_t j = 0; j < quanti; ++j) {
    const std::size_t i = j * n / quanti;
    g.posizioni.insert(g.posizioni.end(), &w.posizioni[3 * i],
                       &w.posizioni[3 * i] + 3);
    g.normali.insert(g.normali.end(), &w.normali[3 * i], &w.normali[3 * i] + 3);
    if (colori)
      g.colori.insert(g.colori.end(), &w.colori[3 * i], &w.colori[3 * i] + 3);
  }
  g.testata = w.testata;
  g.testata.npunti = u32(quanti);
  return g;
}

}  // namespace lettore
