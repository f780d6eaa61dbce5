// From how a reader ended to what becomes of its file.
#include "funzioni_verdetto.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "funzioni_avvio.h"

namespace {

// The shell's status for a program that could not be run, which is also
// what the dynamic loader exits with when a library is missing.
const char PAROLE_DEL_LOADER[] = "error while loading shared libraries: ";

void scrivi(Verdetto &v, const char *formato, ...)
    __attribute__((format(printf, 2, 3)));

void scrivi(Verdetto &v, const char *formato, ...) {
  v.azione = SCARTA;
  std::va_list argomenti;
  va_start(argomenti, formato);
  std::vsnprintf(v.riga, sizeof v.riga, formato, argomenti);
  va_end(argomenti);
}

// ": what it said", or nothing when it said nothing.
void aggiungi_detto(Verdetto &v, const char *detto) {
  if (detto == nullptr || *detto == '\0') return;
  const std::size_t usata = std::strlen(v.riga);
  std::snprintf(v.riga + usata, sizeof v.riga - usata, ": %.*s",
                int(MAX_DETTO_MOSTRATO), detto);
}

void segnale_in_testo(int segnale, char *testo, std::size_t dimensione) {
  const char *nome = sigabbrev_np(segnale);
  std::snprintf(testo, dimensione, "signal %d, SIG%s", segnale,
                nome != nullptr ? nome : "?");
}

// Why an exec failed, as a user can act on it.
const char *perche_non_parte(int errore) {
  switch (errore) {
    case EACCES:
    case EPERM:
      return "it is not executable";
    case ENOENT:
      // The reader itself was found, so what is missing is its
      // interpreter: a script's first line, or an ELF program's loader.
      return "bad interpreter (its interpreter or loader does not exist)";
    case ENOEXEC:
      return "bad interpreter (not a format this system can run)";
    default:
      return std::strerror(errore);
  }
}

void per_segnale(const FineLettore &f, Verdetto &v) {
  char segnale[64];
  const int s = WTERMSIG(f.stato);
  segnale_in_testo(s, segnale, sizeof segnale);
  if (s == SIGXCPU)
    scrivi(v, "used more than %d s of CPU (%s)", f.limite_cpu, segnale);
  else if (s == SIGXFSZ)
    scrivi(v, "the reader tried to write a file and was stopped (%s)", segnale);
  else
    scrivi(v, "the reader crashed (%s)", segnale);
  aggiungi_detto(v, f.detto);
}

void per_uscita(const FineLettore &f, Verdetto &v) {
  const int uscita = WEXITSTATUS(f.stato);
  char libreria[128];
  if (uscita == USCITA_NON_ESEGUITO && f.esito == flusso::ESITO_RIFIUTATO &&
      libreria_mancante(f.detto, libreria, sizeof libreria)) {
    scrivi(v, "the reader cannot start: missing library %s", libreria);
    return;
  }
  if (uscita == flusso::USCITA_MEMORIA) {
    if (f.limite_memoria_gib > 0.0)
      scrivi(v, "ran out of memory (limit %.3g GiB)", f.limite_memoria_gib);
    else
      scrivi(v, "ran out of memory");
    return;
  }
  if (f.esito == flusso::ESITO_ERRORE) {
    scrivi(v, "%s", f.motivo);
  } else if (f.esito == flusso::ESITO_SUPERFICIE) {
    // A reader that fails after its surface may have sent a wrong one.
    if (uscita == flusso::USCITA_SUPERFICIE) {
      v.azione = DICHIARA;
      return;
    }
    scrivi(v, "the reader exited with status %d after sending its surface",
           uscita);
    aggiungi_detto(v, f.detto);
  } else if (uscita == flusso::USCITA_SUPERFICIE ||
             uscita == flusso::USCITA_ERRORE) {
    scrivi(v, "the reader sent a malformed surface: %s", f.motivo);
  } else {
    scrivi(v, "the reader exited with status %d", uscita);
    aggiungi_detto(v, f.detto);
  }
}

}  // namespace

bool libreria_mancante(const char *detto, char *nome, std::size_t dimensione) {
  if (detto == nullptr || dimensione == 0) return false;
  const char *inizio = std::strstr(detto, PAROLE_DEL_LOADER);
  if (inizio == nullptr) return false;
  inizio += sizeof PAROLE_DEL_LOADER - 1;
  const char *fine = std::strchr(inizio, ':');
  const std::size_t n = fine ? std::size_t(fine - inizio) : std::strlen(inizio);
  if (n == 0) return false;
  std::snprintf(nome, dimensione, "%.*s", int(n), inizio);
  return true;
}

Verdetto giudica(const FineLettore &f) {
  Verdetto v;
  v.azione = SCARTA;
  v.riga[0] = '\0';
  if (f.errore_avvio != 0) {
    scrivi(v, "the reader cannot start: %s", perche_non_parte(f.errore_avvio));
  } else if (f.troppo_lungo) {
    scrivi(v, "the reader sent more than %zu bytes", flusso::MAX_FLUSSO);
  } else if (f.congedato) {
    // Ended only once its stream was whole: the stream says it all.
    if (f.esito == flusso::ESITO_SUPERFICIE)
      v.azione = DICHIARA;
    else if (f.esito == flusso::ESITO_ERRORE)
      scrivi(v, "%s", f.motivo);
    else
      scrivi(v, "the reader sent a malformed surface: %s", f.motivo);
  } else if (f.scaduto) {
    scrivi(v, "took longer than %g s", f.limite_tempo);
    aggiungi_detto(v, f.detto);
  } else if (WIFSIGNALED(f.stato)) {
    per_segnale(f, v);
  } else {
    per_uscita(f, v);
  }
  return v;
}
