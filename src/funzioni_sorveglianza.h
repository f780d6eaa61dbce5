// The watch over one reader: what its three pipes hold, taken without
// ever waiting for it (but for a payload of its surface as drawn that is
// arriving, for at most a few ms a look), sorted as the stream's records
// go, and its clock. Which process it is and how it ends are its caller's:
// the watch only says when the reader must be ended now.
#ifndef FUNZIONI_SORVEGLIANZA_H
#define FUNZIONI_SORVEGLIANZA_H

#include <cstddef>

#include "decodifica.h"
#include "funzioni_intere.h"

// What is kept of what a reader says on stderr: its last bytes.
constexpr std::size_t MAX_DETTO = 4096;
// The longest line of why, in the watch's own words.
constexpr int MAX_RIGA_SORVEGLIANZA = 512;

// What the viewer has of one reader, as the watch leaves it.
struct Sorveglianza {
  int slot;                  // where its surface goes
  unsigned long long quota;  // the memory its surface as drawn may take
  unsigned char *flusso;     // the stream's buffer, flusso::MAX_FLUSSO bytes
  std::size_t n;             // bytes of its stream in the buffer
  int fd_flusso;             // read end of its stream; -1 once closed
  int fd_errori;             // read end of its stderr; -1 once closed
  int fd_avvio;              // read end of its exec's report; -1 once closed
  int errore_avvio;          // errno of its exec, when that failed
  char detto[MAX_DETTO];     // the last of what it said on stderr
  std::size_t ndetto;
  bool troppo_lungo;  // sent more than flusso::MAX_FLUSSO
  // How the stream's bytes are sorted, and the payload of the surface as
  // drawn arriving now, if any: its level (-1: none), where its next bytes
  // go (null: past it) and how many are still to come.
  flusso::Smistamento smistamento;
  int livello_in_arrivo;
  unsigned char *dove;
  std::size_t mancanti;
  bool intera_arrivata;  // its whole surface has all arrived
  bool intero;           // its stream holds all it will: an error, or its whole
  char rifiuto[MAX_RIGA_SORVEGLIANZA];     // why its stream was refused as it
                                           // came; or ""
  char non_intera[MAX_RIGA_SORVEGLIANZA];  // why its whole surface is not
                                           // drawn; or ""
  bool scaduto;                            // its time ran out
  bool congedato;      // ended once its stream was whole, or refused
  bool da_finire;      // it must be ended now
  double secondi;      // its wall-clock time, as counted
  double dopo_intero;  // time since its stream was whole; < 0: not yet
};

// A reader about to start for slot, its stream's buffer, and its share of
// the memory of the surfaces drawn.
void prepara_sorveglianza(Sorveglianza &s, int slot, unsigned char *flusso,
                          unsigned long long quota);

// One look at its pipes: the errno of an exec that failed, its last words
// on stderr (at most MAX_DETTO, the last ones kept), its stream into the
// buffer and the payloads of its surface as drawn into the memory that
// funzioni_intere gives each level. A stream past the buffer, a record
// out of its place or a whole surface past the quota end it (da_finire).
void leggi_pipe(Sorveglianza &s);

// Its clock, passo seconds on: it runs until its stream is whole (an
// error, or its whole surface), and past limite it is ended (scaduto);
// once its stream is whole, a reader that does not exit is ended after a
// grace (congedato).
void conta_tempo(Sorveglianza &s, double passo, double limite);

void chiudi_pipe(Sorveglianza &s);

#endif
