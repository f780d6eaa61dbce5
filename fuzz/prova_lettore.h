// The check that every fuzz target of the reader makes: whatever the file
// holds, the reader must hand back a stream that the viewer takes, as a
// surface or as an error, and say the same by its exit status. A refusal
// of the reader's own output is a fault of the reader, so it aborts.
#ifndef PROVA_LETTORE_H
#define PROVA_LETTORE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "decodifica.h"
#include "lettore.h"

namespace fuzz {

inline std::vector<unsigned char> dati_flusso;
inline flusso::SuperficieLetta superficie;

inline void raccogli(const unsigned char *byte, std::size_t n) {
  dati_flusso.insert(dati_flusso.end(), byte, byte + n);
}

// A surface goes with its status, an error with one of the two statuses
// of an error.
inline bool stato_concorde(flusso::Esito esito, int stato) {
  if (esito == flusso::ESITO_SUPERFICIE)
    return stato == flusso::USCITA_SUPERFICIE;
  return stato == flusso::USCITA_ERRORE || stato == flusso::USCITA_MEMORIA;
}

// The file's bytes as a file of that extension, through the whole path.
inline void prova_lettore(const std::uint8_t *dati, std::size_t n,
                          const char *estensione) {
  dati_flusso.clear();
  const int stato = lettore::leggi_memoria(dati, n, estensione, raccogli);
  char motivo[flusso::MAX_TESTO_ERRORE + 1];
  const flusso::Esito esito =
      flusso::decodifica_lettore(dati_flusso.data(), dati_flusso.size(),
                                 superficie, motivo, sizeof motivo);
  if (esito == flusso::ESITO_RIFIUTATO) {
    std::fprintf(stderr, "reader's stream for a .%s file refused: %s\n",
                 estensione, motivo);
    std::abort();
  }
  if (!stato_concorde(esito, stato)) {
    std::fprintf(stderr,
                 "reader's status %d for a .%s file disagrees with "
                 "its stream\n",
                 stato, estensione);
    std::abort();
  }
}

}  // namespace fuzz

#endif
