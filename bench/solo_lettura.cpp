// The reader's own PLY reader on a file alone, against the least any
// reader of the file must pay: a plain read of its whole bytes from the
// page cache into memory. Both are done once, in turn, in one process,
// under the malloc setting that the viewer gives its readers.
//
//   solo_lettura FILE
//
// Writes the seconds of the reader's parse (the file mapped, its format
// chosen, its points and faces in the reader's mesh, and that mesh freed
// again, as the reader frees it), then copia= the milliseconds of the
// plain read, on the descriptor named by PRIMO_FRAME_FD, or on standard
// output without it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "funzioni_lettori.h"
#include "lettura_propria.h"
#include "scrittura.h"

namespace {

using Orologio = std::chrono::steady_clock;

double secondi_da(Orologio::time_point inizio) {
  return std::chrono::duration<double>(Orologio::now() - inizio).count();
}

[[noreturn]] void fallisci(const char *perche) {
  std::fprintf(stderr, "solo_lettura: %s\n", perche);
  std::exit(1);
}

// The whole file into fresh memory with one read call, as cat would take it.
double copia(const char *percorso) {
  const Orologio::time_point inizio = Orologio::now();
  const int fd = open(percorso, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fallisci("cannot open the file");
  const auto n = std::size_t(st.st_size);
  std::unique_ptr<char[]> byte(new char[n]);
  std::size_t letti = 0;
  while (letti < n) {
    const ssize_t r = read(fd, byte.get() + letti, n - letti);
    if (r <= 0) fallisci("cannot read the file");
    letti += std::size_t(r);
  }
  close(fd);
  byte.reset();
  return secondi_da(inizio);
}

double lettura(const char *percorso) {
  const flusso::Uscita nessuna = [](const unsigned char *, std::size_t) {};
  flusso::Avanzamento avanzamento(nessuna);
  const Orologio::time_point inizio = Orologio::now();
  const int fd = open(percorso, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fallisci("cannot open the file");
  {
    lettore::FileInMemoria file(fd);
    const lettore::Formato formato = lettore::formato_di(
        file.dati(), file.n(), lettore::estensione_di(percorso));
    if (formato == lettore::FORMATO_ALTRO) fallisci("not a format of ours");
    file.prepara();
    lettore::Maglia m =
        lettore::leggi_proprio(formato, file.dati(), file.n(), avanzamento);
    if (m.nfacce() == 0) fallisci("no faces");
  }
  close(fd);
  return secondi_da(inizio);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: solo_lettura FILE\n");
    return 2;
  }
  if (std::getenv(VARIABILE_MALLOC) == nullptr) {
    setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
    execv("/proc/self/exe", argv);
    fallisci("cannot start again under the readers' malloc setting");
  }
  const double c = copia(argv[1]);
  double l = 0;
  try {
    l = lettura(argv[1]);
  } catch (const std::exception &e) {
    fallisci(e.what());
  }
  const char *fd = std::getenv("PRIMO_FRAME_FD");
  char riga[96];
  const int n =
      std::snprintf(riga, sizeof riga, "%.6f copia=%.3f\n", l, 1e3 * c);
  return write(fd ? std::atoi(fd) : STDOUT_FILENO, riga, size_t(n)) == n ? 0
                                                                         : 1;
}
