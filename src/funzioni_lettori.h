// The command line, and the reader processes that open its files.
//
// Every mesh file named on the command line is read by a reader program
// of its own (curvalia-lettore) in a process of its own, under limits of
// memory and time, so that no file and no fault of the reading library
// can take the viewer down. The readers start before GLUT is initialised
// and read while the window opens; their surfaces are declared before the
// main loop, so the first frame already shows them.
#ifndef FUNZIONI_LETTORI_H
#define FUNZIONI_LETTORI_H

#include <cstddef>

#include "curvalia.h"

// Files that can be opened: one for each slot after the built-in one.
constexpr int MAX_FILE = MAX_POLIEDRI - 1;
// What one reader may take: its address space, its CPU time (a backstop:
// the wall clock ends it first) and the wall-clock time from its start.
constexpr unsigned long long LIMITE_MEMORIA = 3ull << 30;
constexpr int LIMITE_MEMORIA_GIB = int(LIMITE_MEMORIA >> 30);
constexpr int LIMITE_CPU = 60;
#ifdef CURVALIA_SANITIZZATO
constexpr bool LIMITA_MEMORIA = false;
#else
constexpr bool LIMITA_MEMORIA = true;
#endif
constexpr double LIMITE_TEMPO = 30.0;
// What a reader's environment gets besides the viewer's own: glibc's
// malloc backs its blocks with transparent huge pages, so that the fresh
// memory of a big file costs a few hundred page faults instead of tens of
// thousands (a 1M-triangle file reads some 35 ms sooner). A setting of
// the user's own is left as it is.
constexpr char VARIABILE_MALLOC[] = "GLIBC_TUNABLES";
constexpr char MALLOC_LETTORE[] = "glibc.malloc.hugetlb=1";
// A load that takes longer than this shows its progress, in seconds.
constexpr double SOGLIA_AVANZAMENTO = 0.5;

// leggi_opzioni's result when the program goes on to open its window.
constexpr int PROSEGUI = -1;

// Takes the program's own options and records the files, before GLUT is
// initialised (glutInit ends the process when there is no display, and
// --help and --version must work without one). Returns PROSEGUI when the
// program goes on, otherwise the status it exits with: 0 after --help or
// --version, 2 after an unknown option or a GLUT option that lacks its
// value. GLUT's own options are skipped here and left to glutInit; argc
// becomes the count of the arguments before "--", which are all that
// glutInit is given, so that a file named after "--" is never taken for
// an option of GLUT's.
int leggi_opzioni(int &argc, char **argv);

// Starts one reader for each file recorded, at once, each reading its
// file while the others read theirs. eseguibile is the reader's path; a
// null one finds it beside the program (the build tree) or in
// ../libexec/curvalia (an installed tree). A file that does not exist, is
// not a regular file or cannot be read gets one line on stderr and no
// reader. With no files it starts nothing and prints nothing.
void avvia_lettori(const char *eseguibile);

// Collects every reader's stream, ends every reader whose time runs out,
// reaps them all (none is left running), and declares each surface sent
// into its slot. Each failure is one line on stderr naming the file; the
// other files still open. limite: each reader's wall-clock time, from its
// start, in seconds.
void carica_superfici(double limite = LIMITE_TEMPO);

// Whether path names a regular file that can be opened for reading,
// without blocking on a FIFO. If not, writes why into motivo (one line of
// at most dimensione - 1 characters).
bool file_leggibile(const char *percorso, char *motivo, std::size_t dimensione);

#endif
