#include "adattamento.h"

#include <algorithm>
#include <utility>

#include "facce.h"
#include "finitura.h"
#include "saldatura.h"
#include "semplificazione.h"

namespace lettore {

namespace {

// The rounds of simplifying further that the points added at the creases
// may take before the surface is given up.
constexpr int MAX_RIDUZIONI = 8;

// Splits m at its creases, simplifying it first as often as the points
// the split adds need, so that it ends within the stream's points. The
// surface taken is at most what the stream holds, so a copy of it is
// cheap.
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
    s.semplificata = 1;
    s.errore += errore;
  }
}

}  // namespace

Superficie adatta(Maglia m, flusso::Avanzamento &avanzamento) {
  Superficie s;
  s.punti_grezzi = static_cast<int>(m.npunti());
  s.facce_mappa = static_cast<int>(m.facce_mappa);
  s.facce_scartate = static_cast<int>(m.facce_scartate);
  avanzamento.segna(flusso::FASE_SALDATURA, 0);
  salda(m);
  esigi_punti_distinti(m.npunti() != 1);
  avanzamento.segna(flusso::FASE_SALDATURA, 50);
  s.facce_file = static_cast<int>(sistema_facce(m, avanzamento));
  compatta(m);
  s.punti_file = static_cast<int>(m.npunti());
  s.semplificata = semplifica(m, s.errore, avanzamento);
  dividi_entro_i_limiti(m, s, avanzamento);
  // Past the whole size, a relative error says no more than "all of it".
  s.errore = std::min(s.errore, 1.0);
  // Flat faces and sharp edges are in the points' normals now.
  s.smussato = 1;
  normalizza(m);
  // Faces with a colour of their own may all be gone (no area, say): the
  // rest keep the slot's colour, and the surface is not a coloured one.
  bool colorata = false;
  for (std::size_t f = 0; f < m.nfacce() && !m.colori.empty(); ++f)
    colorata = colorata || !senza_colore(&m.colori[3 * f]);
  if (!colorata) m.colori.clear();
  s.colorata = colorata;
  s.maglia = std::move(m);
  return s;
}

}  // namespace lettore
