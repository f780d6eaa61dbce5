// The watch over one reader: what its pipes hold, taken without waiting,
// and its clock.
#include "funzioni_sorveglianza.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "orologio.h"

namespace {

// How long a reader whose stream is whole may take to exit before it is
// ended; its surface is taken all the same.
constexpr double GRAZIA = 1.0;
// The most taken from one pipe in one look at it.
constexpr std::size_t MAX_PRESI_PER_PASSO = std::size_t(1) << 20;
// How long one look may wait on a payload of a surface as drawn, in s: a
// big surface comes through the pipe at the pace the reader writes it,
// while the window still answers between looks.
constexpr double RICEZIONE_PER_PASSO = 0.02;
constexpr int MAX_RIGA = MAX_RIGA_SORVEGLIANZA;

void chiudi(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The stream is refused as it arrives: its reader is ended, and the
// stream's verdict says why.
void rifiuta_flusso(Sorveglianza &l, const char *motivo) {
  std::snprintf(l.rifiuto, sizeof l.rifiuto, "%s", motivo);
  l.intero = true;
  l.congedato = true;
  l.da_finire = true;
}

// A payload of the surface as drawn has all arrived. The coarser level
// comes last, after the whole surface; a whole surface with no coarser
// level after it ends with its reader's exit.
void payload_arrivato(Sorveglianza &l) {
  if (l.livello_in_arrivo == LIVELLO_INTERO) l.intera_arrivata = true;
  if (l.livello_in_arrivo == LIVELLO_GROSSOLANO) l.intero = true;
  l.livello_in_arrivo = -1;
  l.dove = nullptr;
}

// The whole surface will not be drawn: the stream is all the viewer takes
// of it, and its reader is ended.
void senza_intera(Sorveglianza &l, const char *perche) {
  std::snprintf(l.non_intera, sizeof l.non_intera, "%s", perche);
  l.intero = true;
  l.congedato = true;
  l.da_finire = true;
}

// The head of a payload of the surface as drawn stands whole at visti in
// the stream's buffer: the payload gets memory of its own, within the
// file's share, and what of it is already in the buffer moves there.
void prendi_payload(Sorveglianza &l) {
  const flusso::Smistamento &s = l.smistamento;
  const Livello livello = livello_del_record(s.tipo);
  char perche[MAX_RIGA];
  unsigned char *dove = prepara_livello(l.slot, livello, s.lunghezza, l.quota,
                                        perche, sizeof perche);
  if (dove == nullptr) {
    if (livello == LIVELLO_INTERO) {
      senza_intera(l, perche);
      l.n = s.visti;
      return;
    }
    // A coarser level that does not fit is only left out: its bytes are
    // read past.
  }
  unsigned char *buffer = l.flusso;
  const std::size_t inizio = s.visti + flusso::TESTATA_RECORD;
  const std::size_t presenti = l.n - inizio;
  const std::size_t presi = presenti < s.lunghezza ? presenti : s.lunghezza;
  if (dove != nullptr) std::memcpy(dove, buffer + inizio, presi);
  std::memmove(buffer + s.visti, buffer + inizio + presi, presenti - presi);
  l.n -= flusso::TESTATA_RECORD + presi;
  l.livello_in_arrivo = livello;
  l.dove = dove == nullptr ? nullptr : dove + presi;
  l.mancanti = s.lunghezza - presi;
  if (l.mancanti == 0) payload_arrivato(l);
}

// Sorts what the stream's buffer has received since the last look.
void smista_arrivati(Sorveglianza &l) {
  for (;;) {
    char motivo[MAX_RIGA];
    const flusso::PassoSmistamento passo =
        flusso::smista(l.flusso, l.n, l.smistamento, motivo, sizeof motivo);
    if (passo == flusso::SMISTA_ATTENDI) return;
    if (passo == flusso::SMISTA_RIFIUTA) {
      rifiuta_flusso(l, motivo);
      return;
    }
    prendi_payload(l);
    if (l.mancanti > 0 || l.congedato) return;
  }
}

// Reads the payload arriving into its memory (or past it, for a level left
// out) until it is whole, the pipe has nothing more before the step's end,
// or the pipe is closed (false).
bool ricevi_payload(Sorveglianza &l, double fine) {
  while (l.mancanti > 0) {
    unsigned char scarto[65536];
    unsigned char *dove = l.dove != nullptr ? l.dove : scarto;
    const std::size_t quanto = l.dove != nullptr || l.mancanti < sizeof scarto
                                   ? l.mancanti
                                   : sizeof scarto;
    const ssize_t letti = read(l.fd_flusso, dove, quanto);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) {
      const double resto = fine - adesso();
      if (resto <= 0) return true;
      pollfd attesa = {l.fd_flusso, POLLIN, 0};
      poll(&attesa, 1, int(1000.0 * resto) + 1);
      continue;
    }
    if (letti <= 0) return false;
    if (l.dove != nullptr) l.dove += letti;
    l.mancanti -= std::size_t(letti);
  }
  payload_arrivato(l);
  return true;
}

// Takes what the stream's pipe holds now: the records into the stream's
// buffer, the payloads of the surface as drawn into their own memory,
// which may take up to RICEZIONE_PER_PASSO of this look. False once the
// pipe is closed or in error; eccesso when the buffer is full.
bool ricevi_flusso(Sorveglianza &l, bool &eccesso) {
  const double fine = adesso() + RICEZIONE_PER_PASSO;
  for (std::size_t presi = 0; presi < MAX_PRESI_PER_PASSO || l.mancanti > 0;) {
    if (l.congedato) return true;
    if (l.mancanti > 0) {
      if (!ricevi_payload(l, fine)) return false;
      if (l.mancanti > 0) return true;
      smista_arrivati(l);
      continue;
    }
    if (l.n == flusso::MAX_FLUSSO) {
      eccesso = true;
      return true;
    }
    const ssize_t letti =
        read(l.fd_flusso, l.flusso + l.n, flusso::MAX_FLUSSO - l.n);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) return true;
    if (letti <= 0) return false;
    l.n += std::size_t(letti);
    presi += std::size_t(letti);
    smista_arrivati(l);
  }
  return true;
}

// Takes what a pipe holds now, into dati (n of capienza bytes used). When
// full, either keeps its last bytes (tieni_coda) or reports the excess.
// Returns false once the pipe is closed at its other end or is in error.
bool svuota(int fd, unsigned char *dati, std::size_t &n, std::size_t capienza,
            bool tieni_coda, bool &eccesso) {
  // A reader that talks without end could otherwise hold the viewer here:
  // past this much in one look, the rest waits for the next.
  for (std::size_t presi = 0; presi < MAX_PRESI_PER_PASSO;) {
    unsigned char scarto[4096];
    const bool pieno = n == capienza;
    unsigned char *dove = pieno ? scarto : dati + n;
    const std::size_t quanto = pieno ? sizeof scarto : capienza - n;
    const ssize_t letti = read(fd, dove, quanto);
    if (letti < 0 && errno == EINTR) continue;
    if (letti < 0 && errno == EAGAIN) return true;
    if (letti <= 0) return false;
    presi += std::size_t(letti);
    if (!pieno) {
      n += std::size_t(letti);
    } else if (tieni_coda) {
      const std::size_t k = std::size_t(letti);
      std::memmove(dati, dati + k, capienza - k);
      std::memcpy(dati + capienza - k, scarto, k);
    } else {
      eccesso = true;
      return true;
    }
  }
  return true;
}

}  // namespace

void prepara_sorveglianza(Sorveglianza &l, int slot, unsigned char *flusso,
                          unsigned long long quota) {
  std::memset(&l, 0, sizeof l);
  l.slot = slot;
  l.flusso = flusso;
  l.quota = quota;
  l.fd_flusso = l.fd_errori = l.fd_avvio = -1;
  l.livello_in_arrivo = -1;
  l.dopo_intero = -1.0;
}

void leggi_pipe(Sorveglianza &l) {
  if (l.fd_avvio >= 0) {
    int errore = 0;
    const ssize_t letti = read(l.fd_avvio, &errore, sizeof errore);
    if (letti == ssize_t(sizeof errore)) l.errore_avvio = errore;
    if (letti >= 0 || errno != EAGAIN) chiudi(l.fd_avvio);
  }
  bool eccesso = false;
  if (l.fd_errori >= 0 &&
      !svuota(l.fd_errori, reinterpret_cast<unsigned char *>(l.detto), l.ndetto,
              sizeof l.detto, true, eccesso))
    chiudi(l.fd_errori);
  if (l.fd_flusso >= 0 && !ricevi_flusso(l, eccesso)) chiudi(l.fd_flusso);
  if (eccesso) {
    // A stream longer than the longest valid one: refused at once.
    l.troppo_lungo = true;
    l.da_finire = true;
    chiudi(l.fd_flusso);
  }
}

// The reader's clock: it runs until its stream is whole, and a reader
// whose time has run out is ended; one whose stream is whole and that
// does not exit is ended too, once its grace is over.
void conta_tempo(Sorveglianza &l, double passo, double limite) {
  // A reader makes its whole surface after sending its surface: its clock
  // runs until it has sent that too.
  if (l.dopo_intero < 0.0 && l.intero) l.dopo_intero = 0.0;
  if (l.dopo_intero >= 0.0) {
    l.dopo_intero += passo;
    if (l.dopo_intero > GRAZIA) {
      l.congedato = true;
      l.da_finire = true;
    }
    return;
  }
  l.secondi += passo;
  if (l.secondi >= limite) {
    l.scaduto = true;
    l.da_finire = true;
  }
}

void chiudi_pipe(Sorveglianza &l) {
  chiudi(l.fd_flusso);
  chiudi(l.fd_errori);
  chiudi(l.fd_avvio);
}
