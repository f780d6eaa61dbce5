// A reader's start: its process, its descriptors, its limits.
#include "funzioni_avvio.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "alto.h"
#include "flusso.h"

namespace {

const char OPZIONE_VERBOSA[] = "--verbose";
const char FINE_OPZIONI[] = "--";

// The descriptors a reader is given, as its program expects them.
constexpr int FD_FILE = 0;      // the file, opened by the viewer
constexpr int FD_FLUSSO = 1;    // the stream's pipe
constexpr int FD_ERRORI = 2;    // the pipe of what it says
constexpr int FD_CARTELLA = 3;  // the file's folder, a path descriptor
// Closed by its exec: the errno of an exec that failed comes back here.
constexpr int FD_AVVIO = 4;
// Where the child keeps its descriptors while it lays them out.
constexpr int FD_APPOGGIO = 20;
static_assert(FD_FILE == 0 && FD_FLUSSO == 1 && FD_ERRORI == 2 &&
                  FD_CARTELLA == 3,
              "the descriptors are laid out in their order");

// What the child sets before its exec fails: its errno, on FD_AVVIO.
[[noreturn]] void fallisci(int fd) {
  const int errore = errno;
  if (write(fd, &errore, sizeof errore) < 0) {
  }
  _exit(USCITA_NON_ESEGUITO);
}

void limita(int risorsa, rlim_t valore) {
  const rlimit limite = {valore, valore};
  setrlimit(risorsa, &limite);
}

// Descriptors given to the child, in the order of FD_FILE to FD_AVVIO.
struct Descrittori {
  int fd[FD_AVVIO + 1];
};

// In the child: a session of its own, with no terminal (so that none of
// its signals reaches the reader, and a reader that writes to it under
// tostop cannot be stopped: it has none), its limits, its descriptors and
// nothing else, and the reader. Never a shell, so that no file name can
// change what runs.
[[noreturn]] void esegui_lettore(const char *eseguibile, const char *percorso,
                                 const Descrittori &d, pid_t genitore,
                                 rlim_t memoria, bool con_verbose,
                                 const char *asse_alto) {
  const int avvio = d.fd[FD_AVVIO];
  setsid();
  // Should the viewer die, its readers die with it; if it is already
  // gone, the request came too late.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != genitore) _exit(USCITA_NON_ESEGUITO);
  limita(RLIMIT_CORE, 0);
  limita(RLIMIT_FSIZE, 0);
  if (memoria > 0) limita(RLIMIT_AS, memoria);
  const rlimit cpu = {rlim_t(LIMITE_CPU), rlim_t(LIMITE_CPU + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  // Out of the way first, then each in its place; dup2 clears the
  // close-on-exec flag of all but the last.
  int appoggio[FD_AVVIO + 1];
  for (int k = 0; k <= FD_AVVIO; k++) {
    appoggio[k] = fcntl(d.fd[k], F_DUPFD_CLOEXEC, FD_APPOGGIO);
    if (appoggio[k] < 0) fallisci(avvio);
  }
  for (int k = 0; k < FD_AVVIO; k++)
    if (dup2(appoggio[k], k) < 0) fallisci(appoggio[FD_AVVIO]);
  if (dup3(appoggio[FD_AVVIO], FD_AVVIO, O_CLOEXEC) < 0)
    fallisci(appoggio[FD_AVVIO]);
  if (close_range(FD_AVVIO + 1, ~0u, 0) != 0) {
    for (int fd = FD_AVVIO + 1; fd < FD_APPOGGIO + FD_AVVIO + 1; fd++)
      close(fd);
  }
  limita(RLIMIT_NOFILE, LIMITE_DESCRITTORI);
  // The viewer has no thread of its own, so nothing can hold the
  // environment's lock across the fork.
  setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
  const char *argv[7];
  int a = 0;
  argv[a++] = eseguibile;
  if (con_verbose) argv[a++] = OPZIONE_VERBOSA;
  if (asse_alto != nullptr) {
    argv[a++] = flusso::OPZIONE_ALTO;
    argv[a++] = asse_alto;
  }
  argv[a++] = FINE_OPZIONI;
  argv[a++] = percorso;
  argv[a] = nullptr;
  execv(eseguibile, const_cast<char *const *>(argv));
  fallisci(FD_AVVIO);
}

void chiudi_coppia(int fd[2]) {
  close(fd[0]);
  close(fd[1]);
}

bool tubo(int fd[2], char *motivo, std::size_t dimensione) {
  if (pipe2(fd, O_CLOEXEC) == 0) return true;
  std::snprintf(motivo, dimensione, "no pipe for its reader: %s",
                std::strerror(errno));
  return false;
}

}  // namespace

bool avvia_lettore(const char *eseguibile, const char *percorso, int file,
                   int cartella, rlim_t memoria, bool con_verbose,
                   const char *asse_alto, ProcessoLettore &p, char *motivo,
                   std::size_t dimensione) {
  int flusso_[2], errori[2], avvio[2];
  if (!tubo(flusso_, motivo, dimensione)) return false;
  // Room for a whole stream, where the kernel grants it: the reader then
  // writes its surface at once and exits, instead of waiting for the
  // watch's next look at each 64 KiB of it. Refused, the pipe stays as it
  // is and only the wait remains.
  fcntl(flusso_[0], F_SETPIPE_SZ, int(flusso::MAX_FLUSSO));
  if (!tubo(errori, motivo, dimensione)) {
    chiudi_coppia(flusso_);
    return false;
  }
  if (!tubo(avvio, motivo, dimensione)) {
    chiudi_coppia(flusso_), chiudi_coppia(errori);
    return false;
  }
  const Descrittori d = {{file, flusso_[1], errori[1], cartella, avvio[1]}};
  const pid_t genitore = getpid();
  const pid_t pid = fork();
  if (pid == 0)
    esegui_lettore(eseguibile, percorso, d, genitore, memoria, con_verbose,
                   asse_alto);
  close(flusso_[1]);
  close(errori[1]);
  close(avvio[1]);
  if (pid < 0) {
    std::snprintf(motivo, dimensione, "its reader cannot start: %s",
                  std::strerror(errno));
    close(flusso_[0]), close(errori[0]), close(avvio[0]);
    return false;
  }
  // Only the viewer's ends: the reader writes to blocking pipes.
  for (int fd : {flusso_[0], errori[0], avvio[0]})
    fcntl(fd, F_SETFL, O_NONBLOCK);
  p = {pid, flusso_[0], errori[0], avvio[0]};
  return true;
}

unsigned long long limite_memoria_lettore(int quanti) {
  const long pagine = sysconf(_SC_PHYS_PAGES);
  const long pagina = sysconf(_SC_PAGESIZE);
  unsigned long long budget = LIMITE_MEMORIA;
  if (pagine > 0 && pagina > 0) {
    const unsigned long long meta =
        (unsigned long long)pagine * (unsigned long long)pagina / 2;
    if (meta < budget) budget = meta;
  }
  return quanti > 0 ? budget / (unsigned long long)quanti : budget;
}

bool trova_programma(const char *nome, char *percorso, std::size_t dimensione,
                     char *motivo, std::size_t dimensione_motivo) {
  char programma[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", programma, sizeof programma - 1);
  if (n <= 0) {
    std::snprintf(motivo, dimensione_motivo,
                  "the program's own path is unknown (%s)",
                  std::strerror(errno));
    return false;
  }
  programma[n] = '\0';
  char *barra = std::strrchr(programma, '/');
  if (barra != nullptr) *barra = '\0';
  // A path cut short by the buffer names no file.
  const int accanto =
      std::snprintf(percorso, dimensione, "%s/%s", programma, nome);
  if (accanto < int(dimensione) && access(percorso, F_OK) == 0) return true;
  const int installato =
      std::snprintf(percorso, dimensione, "%s/%s/%s", programma,
                    CURVALIA_LIBEXEC_RELATIVA, nome);
  if (installato < int(dimensione) && access(percorso, F_OK) == 0) return true;
  // The folder is cut to what a line of reason holds.
  std::snprintf(motivo, dimensione_motivo,
                "no %s beside the program nor in %.300s/%s", nome, programma,
                CURVALIA_LIBEXEC_RELATIVA);
  return false;
}
