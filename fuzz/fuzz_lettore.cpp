// The reader's whole path: the first byte names a format, the rest is the
// file. Whatever the file holds, the reader must hand back a stream that
// the viewer takes, as a surface or as an error, and say the same by its
// exit status. A refusal of the reader's own output is a fault of the
// reader, so it aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "decodifica.h"
#include "estensioni.h"
#include "lettore.h"

namespace {

std::vector<unsigned char> dati_flusso;
flusso::SuperficieLetta superficie;

void raccogli(const unsigned char *byte, std::size_t n) {
  dati_flusso.insert(dati_flusso.end(), byte, byte + n);
}

// A surface goes with its status, an error with one of the two statuses
// of an error.
bool stato_concorde(flusso::Esito esito, int stato) {
  if (esito == flusso::ESITO_SUPERFICIE)
    return stato == flusso::USCITA_SUPERFICIE;
  return stato == flusso::USCITA_ERRORE || stato == flusso::USCITA_MEMORIA;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  if (n == 0) return 0;
  const char *estensione = fuzz::estensione_di(dati[0]);
  dati_flusso.clear();
  const int stato =
      lettore::leggi_memoria(dati + 1, n - 1, estensione, raccogli);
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
  return 0;
}
