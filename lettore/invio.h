// The surface as the reader sends it, and its way onto the stream.
#ifndef LETTORE_INVIO_H
#define LETTORE_INVIO_H

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// The surface as it goes on the pipe: fitted, oriented, normalised.
struct Superficie {
  Maglia maglia;  // normals always present; colori only when colorata
  int smussato = 0;
  int colorata = 0;
  int punti_grezzi = 0;
  int punti_file = 0;
  int facce_file = 0;
  int facce_mappa = 0;
  int facce_scartate = 0;
  int semplificata = 0;
  double errore = 0;
};

// The stream's surface record of s: a face whose colour is SENZA_COLORE
// goes without one.
void invia_superficie(const flusso::Uscita &uscita, const Superficie &s);

}  // namespace lettore

#endif
