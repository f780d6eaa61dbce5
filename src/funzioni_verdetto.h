// What the viewer makes of a reader once it has ended: a pure function of
// how it ended, with no process, no clock and no store, so that every way
// a reader can end is one row of a table of tests.
#ifndef FUNZIONI_VERDETTO_H
#define FUNZIONI_VERDETTO_H

#include <cstddef>

#include "decodifica.h"

// The longest line of a verdict, "curvalia: slot N: NAME: " aside.
constexpr std::size_t MAX_VERDETTO = 512;
// The most of a reader's own words that the line carries.
constexpr std::size_t MAX_DETTO_MOSTRATO = 200;

// How a reader ended, as its process control saw it.
struct FineLettore {
  int errore_avvio;     // errno of the exec that failed; 0: the reader ran
  int stato;            // its wait status, once reaped
  bool troppo_lungo;    // it sent more than flusso::MAX_FLUSSO, and was ended
  bool scaduto;         // its wall-clock time ran out, and it was ended
  bool congedato;       // it was ended after its stream was whole
  const char *detto;    // the last line it wrote on stderr, printable; or ""
  flusso::Esito esito;  // its stream, decoded
  const char *motivo;   // the decoder's line when esito is not a surface
  // The limits it ran under, for the line that names one.
  double limite_tempo;        // s of wall-clock time
  int limite_cpu;             // s of CPU time
  double limite_memoria_gib;  // address space; 0: none was set
};

enum Azione {
  DICHIARA,  // the surface goes into the slot; the line is the file's summary
  SCARTA,    // the slot stays empty; riga says why
};

struct Verdetto {
  Azione azione;
  char riga[MAX_VERDETTO];  // "" when the surface is declared
};

Verdetto giudica(const FineLettore &fine);

// The library that the dynamic loader could not find, from the line it
// writes on a reader's stderr, into nome; false when the line is none of
// the loader's.
bool libreria_mancante(const char *detto, char *nome, std::size_t dimensione);

#endif
