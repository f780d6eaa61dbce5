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
#include "funzioni_riga_di_comando.h"
// file_in_caricamento: the files whose readers are started and not yet
// concluded, which this unit counts and the title shows.
#include "funzioni_titolo.h"

// What the readers may take. Memory: their address spaces together, at
// most this and at most half of the machine's physical memory, shared
// out evenly among the readers started, so that three files take no more
// than one alone may (a 1M-triangle PLY file needs about 100 MB). CPU
// time: a backstop, the wall clock ends a reader first. Wall-clock time:
// counted from a reader's start while the viewer runs, and only until the
// reader's stream is whole.
constexpr unsigned long long LIMITE_MEMORIA = 3ull << 30;
constexpr int LIMITE_CPU = 60;
#ifdef CURVALIA_SANITIZZATO
constexpr bool LIMITA_MEMORIA = false;
#else
constexpr bool LIMITA_MEMORIA = true;
#endif
constexpr double LIMITE_TEMPO = 30.0;
// Descriptors a reader may hold: its file, its folder, its two pipes and
// the few that reading a file's side files takes.
constexpr int LIMITE_DESCRITTORI = 16;
// What a reader's environment gets besides the viewer's own: glibc's
// malloc backs its blocks with transparent huge pages, so that the fresh
// memory of a big file costs a few hundred page faults instead of tens of
// thousands (a 1M-triangle file reads some 35 ms sooner). A setting of
// the user's own is left as it is.
constexpr char VARIABILE_MALLOC[] = "GLIBC_TUNABLES";
constexpr char MALLOC_LETTORE[] = "glibc.malloc.hugetlb=1";
// A load that takes longer than this shows its progress, in seconds.
constexpr double SOGLIA_AVANZAMENTO = 0.5;
// How often the main loop looks at the readers' pipes while any runs, ms.
constexpr int PASSO_CICLO_MS = 5;

// The address space each of that many readers started together gets.
unsigned long long limite_memoria_lettore(int lettori);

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
// PASSO_CICLO_MS while any runs, posting a redisplay whenever a surface
// arrives and keeping the title up to date. Nothing when no file was
// named.
void sorveglia_dal_ciclo(void);

// Waits for every reader as sorveglia_lettori sees them, until all are
// concluded (none is left running), with no window.
void carica_superfici(double limite = LIMITE_TEMPO);

// Ends every reader at once, and all that it started. Also at exit and on
// a fatal signal of the viewer's.
void termina_lettori(void);

// A program of Curvalia's own, by its name: beside this program in the
// build tree, under ../libexec/curvalia once installed. False, with why
// in motivo, when neither holds it; found and not executable, it is still
// returned, for its caller's line.
bool trova_programma(const char *nome, char *percorso, std::size_t dimensione,
                     char *motivo, std::size_t dimensione_motivo);

// Ends every reader, and says nothing of their files: for a program that
// gives up before any file matters.
void congeda_lettori(void);

// Whether path names a regular file that can be opened for reading,
// without opening anything else. If not, writes why into motivo (one line
// of at most dimensione - 1 characters).
bool file_leggibile(const char *percorso, char *motivo, std::size_t dimensione);

#endif
