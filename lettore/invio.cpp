/*
 * Flattens a finished surface into one stream record: counts and flags are narrowed to 32 bits for
 * the header, and the arrays go by pointer to a single write.
 */
#include "invio.h"

#include <cstdint>
#include <vector>

namespace lettore {

namespace {

std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

}  // namespace

void invia_superficie(const flusso::Uscita &uscita, const Superficie &s) {
  const Maglia &m = s.maglia;
  std::vector<unsigned char> colorate;
  if (!m.colori.empty()) {
    colorate.resize(m.nfacce());
    // Colours lie three to a face, so face 2 starts at colori[6]; its flag is 0 if that is
    // SENZA_COLORE.
    for (std::size_t f = 0; f < m.nfacce(); ++f)
      colorate[f] = !senza_colore(&m.colori[3 * f]);
  }
  flusso::SuperficieDaInviare d;
  d.testata = {u32(m.npunti()),
               u32(m.nfacce()),
               u32(s.smussato),
               u32(s.colorata),
               u32(s.punti_grezzi),
               u32(s.punti_file),
               u32(s.facce_file),
               u32(s.facce_mappa),
               u32(s.facce_scartate),
               u32(s.semplificata),
               s.errore};
  // Nothing is copied here: s and colorate must both outlive the write below.
  d.posizioni = m.posizioni.data();
  d.normali = m.normali.data();
  d.inizi = m.inizi.data();
  d.angoli = m.angoli.data();
  d.colorate = colorate.empty() ? nullptr : colorate.data();
  d.colori = m.colori.data();
  flusso::scrivi_superficie(uscita, d);
}

}  // namespace lettore
