// The check that every fuzz target of the reader makes: whatever the file
// holds, the reader must hand back a stream that the viewer takes, as a
// surface (with the surface as drawn, when it sends it) or as an error,
// and say the same by its exit status. A refusal
// of the reader's own output is a fault of the reader, so it aborts.
#ifndef PROVA_LETTORE_H
#define PROVA_LETTORE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decodifica.h"
#include "lettore.h"

namespace fuzz {

inline std::vector<unsigned char> dati_flusso;
inline flusso::SuperficieLetta superficie;
inline std::vector<std::uint32_t> livello;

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

[[noreturn]] inline void rifiutato(const char *estensione, const char *motivo) {
  std::fprintf(stderr, "reader's stream for a .%s file refused: %s\n",
               estensione, motivo);
  std::abort();
}

// A level of the surface as drawn, in memory of its own as the viewer
// takes it.
inline void prova_livello(unsigned char tipo, const unsigned char *dati,
                          std::size_t n, const char *estensione) {
  if (dati == nullptr) return;
  livello.resize((n + 3) / 4);
  std::memcpy(livello.data(), dati, n);
  flusso::InteraLetta l;
  char motivo[flusso::MAX_TESTO_ERRORE + 1];
  if (!flusso::decodifica_intera(
          tipo, reinterpret_cast<unsigned char *>(livello.data()), n, l, motivo,
          sizeof motivo))
    rifiutato(estensione, motivo);
}

// The file's bytes as a file of that extension, through the whole path:
// the stream sorted as the viewer sorts it, the surface and each level of
// the surface as drawn checked.
inline void prova_lettore(const std::uint8_t *dati, std::size_t n,
                          const char *estensione) {
  dati_flusso.clear();
  const int stato = lettore::leggi_memoria(dati, n, estensione, raccogli);
  char motivo[flusso::MAX_TESTO_ERRORE + 1];
  flusso::FlussoSmistato smistato;
  if (!flusso::smista_tutto(dati_flusso.data(), dati_flusso.size(), smistato,
                            motivo, sizeof motivo))
    rifiutato(estensione, motivo);
  const flusso::Esito esito =
      flusso::decodifica_lettore(smistato.buffer.data(), smistato.buffer.size(),
                                 superficie, motivo, sizeof motivo);
  if (esito == flusso::ESITO_RIFIUTATO) rifiutato(estensione, motivo);
  prova_livello(flusso::RECORD_GROSSOLANA, smistato.grossolana,
                smistato.n_grossolana, estensione);
  prova_livello(flusso::RECORD_INTERA, smistato.intera, smistato.n_intera,
                estensione);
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
