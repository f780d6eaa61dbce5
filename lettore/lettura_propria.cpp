/*
 * Chooses between the OFF and PLY readers, and gathers face colours in ascending face order for
 * metti_colori to spread over the mesh once its faces are complete.
 */
#include "lettura_propria.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "lettura_off.h"
#include "lettura_ply.h"

namespace lettore {

namespace {

bool stessa_parola(const char *a, const char *b) {
  return a && strcasecmp(a, b) == 0;
}

}  // namespace

Formato formato_di(const unsigned char *dati, std::size_t n,
                   const char *estensione) {
  // The bytes win over the name: PLY content in a file called x.off is read as PLY.
  if (inizia_come_ply(dati, n)) return FORMATO_PLY;
  if (inizia_come_off(dati, n)) return FORMATO_OFF;
  if (stessa_parola(estensione, "ply")) return FORMATO_PLY;
  if (stessa_parola(estensione, "off")) return FORMATO_OFF;
  return FORMATO_ALTRO;
}

const char *estensione_di(const char *percorso) {
  const char *nome = std::strrchr(percorso, '/');
  nome = nome ? nome + 1 : percorso;
  const char *punto = std::strrchr(nome, '.');
  // A name such as .ply has no extension; a trailing dot gives an empty one, not null.
  return punto && punto != nome ? punto + 1 : nullptr;
}

Maglia leggi_proprio(Formato formato, const unsigned char *dati, std::size_t n,
                     flusso::Avanzamento &avanzamento) {
  return formato == FORMATO_PLY ? leggi_ply(dati, n, avanzamento)
                                : leggi_off(dati, n, avanzamento);
}

void ColoriLetti::colora_faccia(std::size_t f, const float *c) {
  // If face 2 is the first coloured, two zero flags and six zero floats go in first, so its own
  // entries land at index 2.
  if (propria.size() < f) {
    // The faces before it named none.
    propria.resize(f, 0);
    facce.resize(3 * f, 0.0f);
  }
  propria.push_back(1);
  facce.insert(facce.end(), c, c + 3);
}

void ColoriLetti::senza_colore(std::size_t f) {
  if (propria.empty()) return;
  propria.resize(f + 1, 0);
  facce.resize(3 * (f + 1), 0.0f);
}

void metti_colori(Maglia &m, ColoriLetti &c) {
  // Moved before the early return, so point colours reach the mesh even when no face has one.
  m.colori_punti = std::move(c.punti);
  if (c.propria.empty()) return;
  const std::size_t nf = m.nfacce();
  m.colori.resize(3 * nf);
  for (std::size_t f = 0; f < nf; ++f) {
    float *d = &m.colori[3 * f];
    // Faces past the end of propria count as uncoloured.
    if (f < c.propria.size() && c.propria[f]) {
      std::memcpy(d, &c.facce[3 * f], 3 * sizeof(float));
    } else {
      d[0] = SENZA_COLORE;
      d[1] = d[2] = 0;
    }
  }
}

}  // namespace lettore
