#include "lettore.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "adattamento.h"
#include "flusso.h"
#include "invio.h"
#include "lettura.h"
#include "scrittura.h"

namespace lettore {

namespace {

// Every way out of the reading ends in exactly one record: the surface or
// the reason there is none.
template <typename Leggi>
int scrivi_esito(const flusso::Uscita &uscita, Leggi leggi) {
  try {
    flusso::Avanzamento avanzamento(uscita);
    // Sending is quick and has no steps to count: a stage that would only
    // ever say 0 % is not reported.
    Superficie s = adatta(leggi(avanzamento), avanzamento);
    invia_superficie(uscita, s);
    return flusso::USCITA_SUPERFICIE;
  } catch (const ErroreFile &e) {
    flusso::scrivi_errore(uscita, e.testo);
  } catch (const std::bad_alloc &) {
    flusso::scrivi_errore(uscita, "out of memory");
    return flusso::USCITA_MEMORIA;
  } catch (const std::exception &e) {
    flusso::scrivi_errore(uscita, std::string("internal error: ") + e.what());
  } catch (...) {
    flusso::scrivi_errore(uscita, "internal error");
  }
  return flusso::USCITA_ERRORE;
}

// The file's memory is all given back before the reading ends.
template <typename Leggi>
int esegui(const flusso::Uscita &uscita, Leggi leggi) {
  int esito = scrivi_esito(uscita, leggi);
  fine_liberazione();
  return esito;
}

}  // namespace

int leggi_file(int fd, int cartella, const char *nome,
               const flusso::Uscita &uscita) {
  return esegui(uscita, [&](flusso::Avanzamento &a) {
    return leggi_aperto(fd, cartella, nome, a);
  });
}

int leggi_memoria(const unsigned char *dati, std::size_t n,
                  const char *estensione, const flusso::Uscita &uscita) {
  return esegui(uscita, [&](flusso::Avanzamento &a) {
    return leggi_byte(dati, n, estensione, a);
  });
}

}  // namespace lettore
