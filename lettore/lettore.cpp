#include "lettore.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "adattamento.h"
#include "flusso.h"
#include "intera.h"
#include "invio.h"
#include "lettura.h"
#include "scrittura.h"

namespace lettore {

namespace {

std::atomic<bool> inviata{false};

// The surface as drawn comes after the proxy, where the stream takes no
// error: what goes wrong there leaves it out, and says so on stderr.
template <typename Fai>
void senza_errori(Fai fai) {
  try {
    fai();
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "the whole surface is not sent: out of memory\n");
  } catch (const std::exception &e) {
    std::fprintf(stderr, "the whole surface is not sent: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "the whole surface is not sent\n");
  }
}

// Every way out of the reading ends in exactly one record: the surface or
// the reason there is none; after the surface, the surface as drawn when
// it can be made.
template <typename Leggi>
int scrivi_esito(const flusso::Uscita &uscita, Leggi leggi) {
  inviata = false;
  Adattata a;
  try {
    flusso::Avanzamento avanzamento(uscita);
    // Sending is quick and has no steps to count: a stage that would only
    // ever say 0 % is not reported.
    a = adatta(leggi(avanzamento), avanzamento);
    invia_superficie(uscita, a.superficie);
  } catch (const ErroreFile &e) {
    flusso::scrivi_errore(uscita, e.testo);
    return flusso::USCITA_ERRORE;
  } catch (const std::bad_alloc &) {
    flusso::scrivi_errore(uscita, "out of memory");
    return flusso::USCITA_MEMORIA;
  } catch (const std::exception &e) {
    flusso::scrivi_errore(uscita, std::string("internal error: ") + e.what());
    return flusso::USCITA_ERRORE;
  } catch (...) {
    flusso::scrivi_errore(uscita, "internal error");
    return flusso::USCITA_ERRORE;
  }
  inviata = true;
  a.superficie = Superficie();
  senza_errori([&] {
    InteraDivisa d =
        a.divisa.valid() ? a.divisa.get() : dividi_intera(std::move(a.file));
    invia_disegnata(uscita, std::move(d), a.cornice);
  });
  return flusso::USCITA_SUPERFICIE;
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
               const flusso::Uscita &uscita, Alto alto) {
  return esegui(uscita, [&](flusso::Avanzamento &a) {
    return leggi_aperto(fd, cartella, nome, a, alto);
  });
}

int leggi_memoria(const unsigned char *dati, std::size_t n,
                  const char *estensione, const flusso::Uscita &uscita,
                  Alto alto) {
  return esegui(uscita, [&](flusso::Avanzamento &a) {
    return leggi_byte(dati, n, estensione, a, alto);
  });
}

bool superficie_inviata() {
  return inviata;
}

}  // namespace lettore
