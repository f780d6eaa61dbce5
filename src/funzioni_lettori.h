// The reader processes that open the command line's files.
//
// Every mesh file named on the command line is read by a reader program
// of its own (curvalia-lettore) in a process of its own, under limits of
// memory, time, files and descriptors, so that no file and no fault of
// the reading library can take the viewer down. The viewer opens the file
// itself, once it knows it is a regular file, and hands the reader that
// descriptor. The readers start before GLUT is initialised and read while
// the window opens and the main loop runs: the loop watches their pipes
// from a timer, and each surface is declared into its slot, and drawn,
// as soon as it has arrived.
#ifndef FUNZIONI_LETTORI_H
#define FUNZIONI_LETTORI_H

#include <cstddef>

#include "curvalia.h"
// file_leggibile: the check made before a file is handed over.
#include "funzioni_consegna.h"
// SOGLIA_AVANZAMENTO: when a load shows its progress.
#include "funzioni_avanzamento.h"
// The readers' limits, and where a program of Curvalia's own is found.
#include "funzioni_avvio.h"
#include "funzioni_riga_di_comando.h"
// file_in_caricamento: the files whose readers are started and not yet
// concluded, but for those whose whole surface is drawn already, which
// this unit counts and the title shows.
#include "funzioni_titolo.h"

// How often the main loop looks at the readers' pipes while any runs, ms.
constexpr int PASSO_CICLO_MS = 5;

// Opens the files recorded and starts one reader for each, at once, each
// reading its file while the others read theirs. eseguibile is the
// reader's path; a null one finds it beside the program (the build tree)
// or in ../libexec/curvalia (an installed tree). A file that does not
// exist, is not a regular file or cannot be read gets one line on stderr
// and no reader. With no files it starts nothing and prints nothing.
void avvia_lettori(const char *eseguibile);

// One look at every reader, which never waits: takes what their pipes
// hold, reaps those that have ended, ends those whose time has run out
// (limite: each reader's wall-clock time, in seconds), declares each
// surface that is whole into its slot, and prints the files' lines, in
// slot order. Returns true when it declared a surface or a file's load
// ended.
bool sorveglia_lettori(double limite = LIMITE_TEMPO);

// Whether any reader is still to be concluded.
bool lettori_in_corso(void);

// From the main loop, after glutInit and prepara_finestra: sets the title
// (when files were named), then watches the readers with a GLUT timer of
// PASSO_CICLO_MS while any runs (of none while a payload of a surface as
// drawn is still arriving), posting a redisplay whenever a surface
// arrives and keeping the title up to date. Nothing when no file was
// named.
void sorveglia_dal_ciclo(void);

// Waits for every reader as sorveglia_lettori sees them, until all are
// concluded (none is left running), with no window.
void carica_superfici(double limite = LIMITE_TEMPO);

// Ends every reader at once, and all that it started. Also at exit and on
// a fatal signal of the viewer's.
void termina_lettori(void);

// Ends every reader, and says nothing of their files: for a program that
// gives up before any file matters.
void congeda_lettori(void);

#endif
