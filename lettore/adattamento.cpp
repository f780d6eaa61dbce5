#include "adattamento.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "facce.h"
#include "intera.h"
#include "punti_e_linee.h"
#include "saldatura.h"
#include "semplificazione.h"

namespace lettore {

namespace {

// The rounds of simplifying further that the points added at the creases
// may take before the surface is given up.
constexpr int MAX_RIDUZIONI = 8;

// Splits a simplified surface at its creases, simplifying it further as
// often as the points the split adds need, so that it ends within the
// stream's points. The surface taken is at most what the stream holds, so
// a copy of it is cheap.
void dividi_entro_i_limiti(Maglia &m, Superficie &s,
                           flusso::Avanzamento &avanzamento) {
  const auto massimo = static_cast<std::size_t>(flusso::MAX_PUNTI_FLUSSO);
  for (int t = 0;; ++t) {
    orienta_dentro(m);
    Maglia divisa = m;
    dividi_pieghe(divisa);
    if (divisa.npunti() <= massimo) {
      m = std::move(divisa);
      return;
    }
    if (t == MAX_RIDUZIONI)
      throw ErroreFile("too complex: cannot be simplified to fit the store");
    // As many fewer points as the split added, and some to spare.
    std::size_t punti = m.npunti() * massimo / divisa.npunti() * 95 / 100;
    double errore = 0;
    semplifica(m, errore, avanzamento, std::max<std::size_t>(punti, 3));
    s.errore += errore;
  }
}

// The colour each face of m shows in the store: its own, else the mean of
// its corners' that have one, else none (SENZA_COLORE); empty when no
// face shows one.
std::vector<float> colori_delle_facce(const Maglia &m) {
  if (m.colori_punti.empty()) return m.colori;
  std::vector<float> colori(3 * m.nfacce());
  bool qualcuna = false;
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    float *d = &colori[3 * f];
    if (!m.colori.empty() && !senza_colore(&m.colori[3 * f])) {
      std::copy_n(&m.colori[3 * f], 3, d);
      qualcuna = true;
      continue;
    }
    float s[3] = {0, 0, 0};
    int quanti = 0;
    for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
      const float *p = colore_di_angolo(m, c);
      if (senza_colore(p)) continue;
      for (int k = 0; k < 3; ++k) s[k] += p[k];
      ++quanti;
    }
    for (int k = 0; k < 3; ++k)
      d[k] = quanti > 0 ? in_unita(s[k] / float(quanti)) : 0.0f;
    if (quanti == 0) d[0] = SENZA_COLORE;
    qualcuna = qualcuna || quanti > 0;
  }
  if (!qualcuna) colori.clear();
  return colori;
}

// The file's surface as the store takes it: its points, their file
// directions and its faces, coloured as the store colours them.
Maglia per_lo_store(const Maglia &m, std::vector<float> colori) {
  Maglia p;
  p.posizioni = m.posizioni;
  p.normali = m.normali;
  p.normali_di = m.normali_di;
  p.inizi = m.inizi;
  p.angoli = m.angoli;
  p.colori = std::move(colori);
  p.facce_mappa = m.facce_mappa;
  p.facce_scartate = m.facce_scartate;
  return p;
}

// The store's proxy of the file's surface m, which fits the store: never
// simplified, it is the proxy, split at its creases where the split keeps
// within the stream's points, smooth where it would not. m is turned
// inward.
Maglia proxy_intero(Maglia &m) {
  std::vector<float> colori = colori_delle_facce(m);
  orienta_dentro(m);
  Maglia p = per_lo_store(m, std::move(colori));
  Maglia divisa = p;
  dividi_pieghe(divisa);
  if (divisa.npunti() <= static_cast<std::size_t>(flusso::MAX_PUNTI_FLUSSO))
    return divisa;
  normali_lisce(p);
  return p;
}

// The proxy of a surface m that does not fit: simplified until it does,
// split included, from the coarse pass made already when one is given;
// m only read.
Maglia proxy_semplificato(const Maglia &m, Superficie &s,
                          flusso::Avanzamento &avanzamento, Abbozzo *abbozzo) {
  Maglia p = semplificata(m, colori_delle_facce(m), s.errore, avanzamento,
                          flusso::MAX_PUNTI_FLUSSO, abbozzo);
  s.semplificata = 1;
  dividi_entro_i_limiti(p, s, avanzamento);
  return p;
}

// The coarse pass of m as read, begun on a thread of its own, when m
// takes one: it runs while m is welded and its faces sorted out. Its copy
// of m, in floats, is smaller than m, and given back before the surface
// as drawn is made beside the proxy.
std::future<void> abbozzo_a_parte(const Maglia &m, Abbozzo &abbozzo) {
  if (!entra_a_parte(m)) return {};
  abbozzo = da_abbozzare(m);
  if (abbozzo.letti.empty()) return {};
  try {
    return std::async(std::launch::async, [&abbozzo] { abbozza(abbozzo); });
  } catch (const std::system_error &) {
    abbozzo = Abbozzo();
    return {};
  }
}

}  // namespace

Adattata adatta(Maglia m, flusso::Avanzamento &avanzamento) {
  if (solo_punti_o_linee(m)) return adatta_punti_e_linee(std::move(m));
  Adattata a;
  Superficie &s = a.superficie;
  s.punti_grezzi = static_cast<int>(m.npunti());
  s.facce_mappa = static_cast<int>(m.facce_mappa);
  s.facce_scartate = static_cast<int>(m.facce_scartate);
  avanzamento.segna(flusso::FASE_SALDATURA, 0);
  Abbozzo abbozzo;
  std::future<void> abbozzato = abbozzo_a_parte(m, abbozzo);
  std::vector<unsigned> saldatura;
  std::vector<std::uint32_t> compattazione;
  salda(m, &saldatura);
  esigi_punti_distinti(m.npunti() != 1);
  avanzamento.segna(flusso::FASE_SALDATURA, 50);
  s.facce_file = static_cast<int>(sistema_facce(m, avanzamento));
  compatta(m, &compattazione);
  s.punti_file = static_cast<int>(m.npunti());
  Maglia p;
  if (entra(m.npunti(), m.nfacce())) {
    p = proxy_intero(m);
    a.file = std::move(m);
  } else {
    // The whole surface is split for drawing while the proxy is simplified
    // from the same surface: it comes soon after the proxy.
    const auto file = std::make_shared<Maglia>(std::move(m));
    a.divisa = dividi_a_parte(file);
    bool abbozzata = false;
    if (abbozzato.valid()) {
      abbozzato.get();
      abbozzata = rinumera(abbozzo, saldatura, compattazione, file->npunti());
    }
    p = proxy_semplificato(*file, s, avanzamento,
                           abbozzata ? &abbozzo : nullptr);
    if (!a.divisa.valid()) a.file = std::move(*file);
  }
  // Past the whole size, a relative error says no more than "all of it".
  s.errore = std::min(s.errore, 1.0);
  // Flat faces and sharp edges are in the points' normals now.
  s.smussato = 1;
  a.cornice = normalizza(p);
  // Faces with a colour of their own may all be gone (no area, say): the
  // rest keep the slot's colour, and the surface is not a coloured one.
  bool colorata = false;
  for (std::size_t f = 0; f < p.nfacce() && !p.colori.empty(); ++f)
    colorata = colorata || !senza_colore(&p.colori[3 * f]);
  if (!colorata) p.colori.clear();
  s.colorata = colorata;
  s.maglia = std::move(p);
  return a;
}

}  // namespace lettore
