// The reader's own reader of a file's format on the file alone, against
// the least any reader of the file must pay: a plain read of its whole
// bytes from the page cache into memory, which is the reader's own first
// step. Both are done once, in turn, in one process, under the malloc
// setting that the viewer gives its readers. With --libreria, the file's
// parse is the library's instead (Assimp's read and its scene converted
// into the reader's mesh), as the reader made it before it read the
// format itself.
//
//   solo_lettura [--libreria] FILE
//
// Writes the seconds of the reader's parse (its format chosen, its points
// and faces in the reader's mesh), then copia= the milliseconds of the
// plain read, on the descriptor named by PRIMO_FRAME_FD, or on standard
// output without it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "accesso.h"
#include "funzioni_lettori.h"
#include "lettura.h"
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

// What the reader does with the file: read it whole into fresh memory
// with one read (copia), then choose its format and read its points and
// faces into the reader's mesh (lettura), which the reader then hands on
// to its other stages. Neither is timed as it is freed.
void leggi(const char *percorso, bool libreria, double &copia,
           double &lettura) {
  const flusso::Uscita nessuna = [](const unsigned char *, std::size_t) {};
  flusso::Avanzamento avanzamento(nessuna);
  Orologio::time_point inizio = Orologio::now();
  const int fd = open(percorso, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fallisci("cannot open the file");
  const std::vector<unsigned char> byte = lettore::contenuto(fd);
  close(fd);
  copia = secondi_da(inizio);
  inizio = Orologio::now();
  const lettore::Formato formato = lettore::formato_di(
      byte.data(), byte.size(), lettore::estensione_di(percorso));
  if (formato == lettore::FORMATO_ALTRO && !libreria)
    fallisci("not a format of ours");
  const lettore::Maglia m =
      libreria ? lettore::leggi_libreria(byte.data(), byte.size(), percorso, -1,
                                         avanzamento)
               : lettore::leggi_proprio(formato, byte.data(), byte.size(), -1,
                                        avanzamento);
  lettura = secondi_da(inizio);
  // The library's scene is freed beside the stages after the reading.
  lettore::fine_liberazione();
  if (m.nfacce() == 0) fallisci("no faces");
}

}  // namespace

int main(int argc, char **argv) {
  const bool libreria = argc == 3 && std::strcmp(argv[1], "--libreria") == 0;
  if (argc != 2 && !libreria) {
    std::fprintf(stderr, "usage: solo_lettura [--libreria] FILE\n");
    return 2;
  }
  if (std::getenv(VARIABILE_MALLOC) == nullptr) {
    setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
    execv("/proc/self/exe", argv);
    fallisci("cannot start again under the readers' malloc setting");
  }
  double c = 0, l = 0;
  try {
    leggi(argv[argc - 1], libreria, c, l);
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
