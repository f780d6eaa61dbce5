// How the viewer takes a reader's stream: nothing of it is believed until
// every count, index and number has been checked.
#ifndef FLUSSO_DECODIFICA_H
#define FLUSSO_DECODIFICA_H

#include <cstddef>

#include "flusso.h"

namespace flusso {

struct PuntoLetto {
  double coord[3];
  double normale[3];
};

struct FacciaLetta {
  int nvertici;
  int vertici[MAX_VERTICI_FLUSSO];
  int colorata;  // 1: rgb is the file's colour of the face
  float rgb[3];
};

// A surface as a reader sent it, once every part of it has been checked.
struct SuperficieLetta {
  int npunti;
  int nfacce;
  int smussato;
  int colorata;
  int punti_grezzi;
  int punti_file;
  int facce_file;
  int facce_mappa;
  int facce_scartate;
  int semplificata;
  double errore;
  PuntoLetto punti[MAX_PUNTI_FLUSSO];
  FacciaLetta facce[MAX_FACCE_FLUSSO];
};

// What a whole stream comes to.
enum Esito {
  ESITO_SUPERFICIE,  // a valid surface, now in the SuperficieLetta
  ESITO_ERRORE,      // the reader reported an error, now in motivo
  ESITO_RIFIUTATO    // the stream is malformed; motivo says how
};

// Decodes the whole stream of one reader. Writes the surface only when it
// returns ESITO_SUPERFICIE; otherwise writes one line (no newline, only
// printable ASCII) into motivo, of at most dimensione - 1 characters.
Esito decodifica_lettore(const unsigned char *dati, std::size_t n,
                         SuperficieLetta &superficie, char *motivo,
                         std::size_t dimensione);

// The last complete progress record of a stream that may still be
// growing. Returns false when there is none yet.
bool ultimo_avanzamento(const unsigned char *dati, std::size_t n, int &fase,
                        int &percento);

}  // namespace flusso

#endif
