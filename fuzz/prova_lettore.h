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

#include "lettore.h"
#include "protocollo_lettore.h"

namespace fuzz {

inline std::vector<unsigned char> flusso;
inline lettore::SuperficieLetta superficie;

inline void raccogli(const unsigned char *byte, std::size_t n) {
  flusso.insert(flusso.end(), byte, byte + n);
}

// A surface goes with its status, an error with one of the two statuses
// of an error.
inline bool stato_concorde(lettore::Esito esito, int stato) {
  if (esito == lettore::ESITO_SUPERFICIE)
    return stato == lettore::USCITA_SUPERFICIE;
  return stato == lettore::USCITA_ERRORE || stato == lettore::USCITA_MEMORIA;
}

// The file's bytes as a file of that extension, through the whole path.
inline void prova_lettore(const std::uint8_t *dati, std::size_t n,
                          const char *estensione) {
  flusso.clear();
  const int stato = lettore::leggi_memoria(dati, n, estensione, raccogli);
  char motivo[lettore::MAX_TESTO_ERRORE + 1];
  const lettore::Esito esito = lettore::decodifica_lettore(
      flusso.data(), flusso.size(), superficie, motivo, sizeof motivo);
  if (esito == lettore::ESITO_RIFIUTATO) {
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
