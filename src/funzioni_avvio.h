// A reader's start: its process in a session of its own, with no
// terminal, its limits, the descriptors it is handed and nothing else.
// What a reader may take is set here, once for every reader.
#ifndef FUNZIONI_AVVIO_H
#define FUNZIONI_AVVIO_H

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>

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
// malloc on plain pages, said outright. Transparent huge pages cost a big
// file's fresh memory fewer page faults, but each one clears 2 MiB, and
// measured over the six home formats at 1M triangles the first frame came
// later with them, by a quarter back to back and by half after the machine
// idled, and far less evenly. A setting of the user's own is left as it
// is.
constexpr char VARIABILE_MALLOC[] = "GLIBC_TUNABLES";
constexpr char MALLOC_LETTORE[] = "glibc.malloc.hugetlb=0";
// The exit status of a reader's process that could not set itself up or
// start the reader (its exec failed: why comes back on its start pipe).
constexpr int USCITA_NON_ESEGUITO = 127;

// A reader's process as its start leaves it: its pid, and the viewer's
// ends of its stream, its stderr and its start report, non-blocking.
struct ProcessoLettore {
  pid_t pid;
  int fd_flusso;
  int fd_errori;
  int fd_avvio;
};

// Starts the reader eseguibile on the file open on file, in the folder
// open on cartella (-1: none), named percorso by the user; memoria is its
// address space (0: no limit), con_verbose has it say its confinement,
// asse_alto (null: none) names the file's up axis.
// Never through a shell, so that no file name changes what runs. False,
// with why in motivo (one line), when no pipe or no process could be had.
bool avvia_lettore(const char *eseguibile, const char *percorso, int file,
                   int cartella, rlim_t memoria, bool con_verbose,
                   const char *asse_alto, ProcessoLettore &p, char *motivo,
                   std::size_t dimensione);

// The address space each of that many readers started together gets.
unsigned long long limite_memoria_lettore(int lettori);

// A program of Curvalia's own, by its name: beside this program in the
// build tree, under ../libexec/curvalia once installed. False, with why
// in motivo, when neither holds it; found and not executable, it is still
// returned, for its caller's line.
bool trova_programma(const char *nome, char *percorso, std::size_t dimensione,
                     char *motivo, std::size_t dimensione_motivo);

#endif
