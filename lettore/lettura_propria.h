// The formats the reader reads with readers of its own, OFF and PLY, and
// what those readers share: the choice of one for a file, and the faces'
// colours from what the file gives.
#ifndef LETTORE_LETTURA_PROPRIA_H
#define LETTORE_LETTURA_PROPRIA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

enum Formato { FORMATO_ALTRO, FORMATO_OFF, FORMATO_PLY };

// By the file's first word where it names the format (ply, or an OFF
// keyword), by its extension otherwise (any case, null for none).
// FORMATO_ALTRO for every format left to the library.
Formato formato_di(const unsigned char *dati, std::size_t n,
                   const char *estensione);

// The extension of a path's last component, or null.
const char *estensione_di(const char *percorso);

// The file in memory through the reader of its format, which is not
// FORMATO_ALTRO. Throws ErroreFile.
Maglia leggi_proprio(Formato formato, const unsigned char *dati, std::size_t n,
                     flusso::Avanzamento &avanzamento);

// The colours a file gives, as its reader gathers them: of the points,
// and of the faces that name one.
struct ColoriLetti {
  std::vector<float> punti;  // r, g, b of every point, or empty
  // r, g, b of every face kept, meaningful where propria is set; both
  // empty while no face has named a colour.
  std::vector<float> facce;
  std::vector<unsigned char> propria;

  // Face f (the mesh's, counted from 0) names colour c.
  void colora_faccia(std::size_t f, const float *c);
  // Face f names none: called for every face once any has named one.
  void senza_colore(std::size_t f);
};

// The colours, r, g, b from 0 to 1, into m: the points' into
// colori_punti (taken from c), and the faces' own into colori, where a
// face without one holds SENZA_COLORE; colori stays empty when no face
// names one.
void metti_colori(Maglia &m, ColoriLetti &c);

// A colour component as a file writes it: an integer from 0 to 255, or a
// real from 0 to 1.
// Kept within 0 to 1 as a double, before a number beyond a float's range
// could be made a float.
inline float componente(double v, bool intero) {
  const double x = intero ? v / 255 : v;
  return x > 0 ? (x < 1 ? static_cast<float>(x) : 1.0f) : 0.0f;
}

}  // namespace lettore

#endif
