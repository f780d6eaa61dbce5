// The progress of the files' loads, once a load takes longer than
// SOGLIA_AVANZAMENTO: on a terminal, one line rewritten in place at most
// every PASSO_RIGA_MS; elsewhere (a log, a pipe), a plain line for each
// file whenever its stage changes.
#ifndef FUNZIONI_AVANZAMENTO_H
#define FUNZIONI_AVANZAMENTO_H

// A load that takes longer than this shows its progress, in seconds.
constexpr double SOGLIA_AVANZAMENTO = 0.5;
// How often the line on a terminal is rewritten at most, ms.
constexpr int PASSO_RIGA_MS = 100;

// Where one file's load stands.
struct StatoFile {
  const char *nome;  // as it is shown, printable
  bool avviato;      // its reader was started
  bool concluso;     // its verdict is in
  bool con_fase;     // fase and percento are what its reader last reported
  int fase;          // a flusso::Fase
  int percento;
};

// From the start of the loads: whether stderr is a terminal.
void inizia_avanzamento(bool su_terminale);

// The n files' progress, trascorso seconds into the loads, at ora (s, of
// the viewer's clock).
void mostra_avanzamento(double trascorso, double ora, const StatoFile *file,
                        int n);

// The line on the terminal wiped, before any other line is written.
void pulisci_avanzamento(void);

// The same from a signal's handler: write(2) alone.
void cancella_avanzamento_da_segnale(void);

#endif
