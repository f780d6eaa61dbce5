#include "adattamento.h"

#include <algorithm>
#include <utility>

#include "facce.h"
#include "finitura.h"
#include "saldatura.h"
#include "semplificazione.h"

namespace lettore {

Superficie adatta(Maglia m, flusso::Avanzamento &avanzamento) {
  Superficie s;
  s.punti_grezzi = static_cast<int>(m.npunti());
  s.facce_mappa = static_cast<int>(m.facce_mappa);
  s.facce_scartate = static_cast<int>(m.facce_scartate);
  avanzamento.segna(flusso::FASE_SALDATURA, 0);
  NormaliFile normali = salda(m);
  if (m.npunti() == 1) throw ErroreFile("all points coincide");
  avanzamento.segna(flusso::FASE_SALDATURA, 50);
  s.facce_file = static_cast<int>(sistema_facce(m, avanzamento));
  compatta(m);
  s.punti_file = static_cast<int>(m.npunti());
  s.semplificata = semplifica(m, s.errore, avanzamento);
  // Past the whole size, a relative error says no more than "all of it".
  s.errore = std::min(s.errore, 1.0);
  orienta_dentro(m);
  // The file's word on smoothness comes first; without normals, the shape's.
  s.smussato = normali == NORMALI_CONCORDI ||
               (normali == NORMALI_ASSENTI && !ha_spigoli(m));
  normali_punti(m);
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
