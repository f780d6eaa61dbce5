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

#include "estensioni.h"
#include "lettore.h"
#include "protocollo_lettore.h"

namespace {

std::vector<unsigned char> flusso;
lettore::SuperficieLetta superficie;

void raccogli(const unsigned char *byte, std::size_t n) {
  flusso.insert(flusso.end(), byte, byte + n);
}

// A surface goes with its status, an error with one of the two statuses
// of an error.
bool stato_concorde(lettore::Esito esito, int stato) {
  if (esito == lettore::ESITO_SUPERFICIE)
    return stato == lettore::USCITA_SUPERFICIE;
  return stato == lettore::USCITA_ERRORE || stato == lettore::USCITA_MEMORIA;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  if (n == 0) return 0;
  const char *estensione = fuzz::estensione_di(dati[0]);
  flusso.clear();
  const int stato =
      lettore::leggi_memoria(dati + 1, n - 1, estensione, raccogli);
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
  return 0;
}
