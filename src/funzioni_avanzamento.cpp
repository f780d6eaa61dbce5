// The progress of the files' loads on the terminal, or as plain lines.
#include "funzioni_avanzamento.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "flusso.h"
#include "funzioni_file.h"
#include "funzioni_riga_di_comando.h"
#include "scrittura_tutta.h"

namespace {

// Names of the stages of a reader's work, as flusso::Fase numbers them.
const char *const NOMI_FASI[flusso::NUMERO_FASI] = {"reading", "welding",
                                                    "simplifying", "sending"};

constexpr int MAX_RIGA = 512;

// The width of the line last written in place, to be cleared (by a
// signal's end too).
volatile sig_atomic_t larghezza_riga = 0;
double ultimo_aggiornamento = -1.0;
bool terminale = false;
// The last stage shown on a plain line for each file; -1: none.
int fase_mostrata[MAX_FILE];

bool con_fase(const StatoFile &f) {
  return f.avviato && !f.concluso && f.con_fase && f.fase >= 0 &&
         f.fase < flusso::NUMERO_FASI;
}

// On a terminal: one line, rewritten in place.
void avanzamento_in_riga(double trascorso, const StatoFile *file, int n) {
  char riga[MAX_RIGA];
  int usata = std::snprintf(riga, sizeof riga, "curvalia: %.1f s:", trascorso);
  const char *separatore = " ";
  for (int i = 0; i < n && usata < int(sizeof riga) - 1; i++) {
    const StatoFile &f = file[i];
    if (!f.avviato) continue;
    char *resto = riga + usata;
    const std::size_t spazio = sizeof riga - std::size_t(usata);
    if (con_fase(f))
      usata += std::snprintf(resto, spazio, "%s%s %s %d %%", separatore, f.nome,
                             NOMI_FASI[f.fase], f.percento);
    else
      usata += std::snprintf(resto, spazio, "%s%s %s", separatore, f.nome,
                             f.concluso ? "done" : "starting");
    separatore = "; ";
  }
  if (usata >= int(sizeof riga)) usata = int(sizeof riga) - 1;
  // A line wider than the terminal would wrap, and '\r' would then
  // rewrite only its last part.
  winsize w;
  int colonne = 80;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1)
    colonne = w.ws_col;
  if (usata > colonne - 1) usata = colonne - 1;
  riga[usata] = '\0';
  std::fprintf(stderr, "\r%-*s", int(larghezza_riga), riga);
  larghezza_riga = usata;
}

// Elsewhere (a log, a pipe): a plain line whenever a file's stage changes.
void avanzamento_a_righe(double trascorso, const StatoFile *file, int n) {
  for (int i = 0; i < n && i < MAX_FILE; i++) {
    const StatoFile &f = file[i];
    if (!con_fase(f) || f.fase == fase_mostrata[i]) continue;
    fase_mostrata[i] = f.fase;
    riga_slot(i + 1, f.nome, "%s, %d %% (%.1f s)", NOMI_FASI[f.fase],
              f.percento, trascorso);
  }
}

}  // namespace

void inizia_avanzamento(bool su_terminale) {
  terminale = su_terminale;
  larghezza_riga = 0;
  ultimo_aggiornamento = -1.0;
  for (int &fase : fase_mostrata) fase = -1;
}

void mostra_avanzamento(double trascorso, double ora, const StatoFile *file,
                        int n) {
  if (trascorso < SOGLIA_AVANZAMENTO) return;
  if (!terminale) {
    avanzamento_a_righe(trascorso, file, n);
  } else if (ultimo_aggiornamento < 0.0 ||
             ora - ultimo_aggiornamento >= 1e-3 * PASSO_RIGA_MS) {
    ultimo_aggiornamento = ora;
    avanzamento_in_riga(trascorso, file, n);
  }
}

void pulisci_avanzamento(void) {
  if (larghezza_riga > 0)
    std::fprintf(stderr, "\r%*s\r", int(larghezza_riga), "");
  larghezza_riga = 0;
  ultimo_aggiornamento = -1.0;
}

void cancella_avanzamento_da_segnale(void) {
  const int larghezza = larghezza_riga;
  if (larghezza <= 0 || larghezza > MAX_RIGA) return;
  char bianca[MAX_RIGA + 2];
  bianca[0] = '\r';
  std::memset(bianca + 1, ' ', std::size_t(larghezza));
  bianca[larghezza + 1] = '\r';
  scrivi_tutto(STDERR_FILENO, bianca, std::size_t(larghezza) + 2);
}
