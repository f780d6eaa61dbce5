// curvalia-lettore [--verbose] [--up AXIS] [--] NAME: reads one mesh file
// and writes its record stream on standard output, for the viewer that
// started it; AXIS (+X, -X, ..., -Z) is the file's up, its format's when
// none is given.
//
// The viewer hands the file over open: fd 0 is the file, read-only; fd 3,
// when open, its folder (O_PATH), beneath which the files it names may be
// read; fd 2 goes to the viewer too. NAME is the path as the user gave it,
// for the file's format, for the names of the files beside it and for
// messages: it is never opened.
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "alto.h"
#include "confino.h"
#include "flusso.h"
#include "intera.h"
#include "lettore.h"
#include "lettura.h"
#include "scrittura.h"

namespace {

constexpr int FD_CARTELLA = 3;

// The stack of each thread the reader starts; the sanitizers' own frames
// need the usual size.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t PILA_DEI_FILI = std::size_t(8) << 20;
#else
constexpr std::size_t PILA_DEI_FILI = std::size_t(2) << 20;
#endif

// Encoded at start: when memory runs out nothing more can be allocated.
std::vector<unsigned char> record_memoria;

void scrivi_tutto(const unsigned char *dati, std::size_t n) {
  while (n > 0) {
    ssize_t scritti = write(STDOUT_FILENO, dati, n);
    if (scritti < 0 && errno == EINTR) continue;
    if (scritti <= 0) _exit(flusso::USCITA_ERRORE);
    dati += scritti;
    n -= static_cast<std::size_t>(scritti);
  }
}

// After the surface the stream takes no error: the surface as drawn is
// left out, and the surface stands.
void senza_memoria() {
  if (lettore::nel_filo_disegnata()) throw std::bad_alloc();
  // Threads may run out at once: one ends the reading, with one record,
  // and the others wait for the end rather than write one more.
  static std::atomic_flag finendo = ATOMIC_FLAG_INIT;
  if (finendo.test_and_set())
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  if (lettore::superficie_inviata()) {
    static const char intera[] =
        "the whole surface is not sent: out of memory\n";
    static const char grossolana[] =
        "the coarser level is not sent: out of memory\n";
    const bool dopo = lettore::intera_inviata();
    const char *testo = dopo ? grossolana : intera;
    const std::size_t n = (dopo ? sizeof grossolana : sizeof intera) - 1;
    if (write(STDERR_FILENO, testo, n) < 0) {
      // Nothing more can be said.
    }
    _exit(flusso::USCITA_SUPERFICIE);
  }
  scrivi_tutto(record_memoria.data(), record_memoria.size());
  _exit(flusso::USCITA_MEMORIA);
}

int uso(const char *perche) {
  std::fprintf(stderr,
               "usage: curvalia-lettore [--verbose] [--up %s] [--] NAME "
               "< FILE 3< FOLDER: %s\n",
               flusso::ELENCO_ASSI, perche);
  return flusso::USCITA_USO;
}

// The folder on fd 3, or -1 when there is none; anything else there is
// closed, so that nothing but the folder is reached through it.
int cartella_data() {
  struct stat st;
  if (fstat(FD_CARTELLA, &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return FD_CARTELLA;
  close(FD_CARTELLA);
  return -1;
}

// The same command line to the reader beside this one that reads every
// format, before either is confined; should it not start, this one goes
// on and says why the file is not read.
void al_lettore_della_libreria(char **argv) {
  char percorso[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", percorso, sizeof percorso - 1);
  if (n <= 0) return;
  percorso[n] = '\0';
  char *barra = std::strrchr(percorso, '/');
  const std::size_t nome = sizeof lettore::LETTORE_LIBRERIA;
  if (!barra || std::size_t(barra + 1 - percorso) + nome > sizeof percorso)
    return;
  std::memcpy(barra + 1, lettore::LETTORE_LIBRERIA, nome);
  execv(percorso, argv);
}

}  // namespace

int main(int argc, char **argv) {
  bool verboso = false;
  lettore::Alto alto = lettore::ALTO_DEL_FORMATO;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], flusso::OPZIONE_ALTO) == 0) {
      const int asse = i + 1 < argc ? flusso::asse_di(argv[++i]) : -1;
      if (asse < 0) return uso("--up takes one of +X, -X, +Y, -Y, +Z, -Z");
      alto = static_cast<lettore::Alto>(asse);
      continue;
    }
    if (std::strcmp(argv[i], "--verbose") != 0) return uso("unknown option");
    verboso = true;
  }
  if (argc - i != 1) return uso("one NAME is needed");
  const char *nome = argv[i];
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
    return uso("standard input is not a regular file");
  // Its threads share one arena: each arena of a thread's own would hold
  // 64 MiB of the address space the reader is limited to, which a big
  // file needs for itself.
  mallopt(M_ARENA_MAX, 1);
  // Each thread's stack would take as much of that address space as the
  // main one may grow to (8 MiB, commonly) while the work on the file's
  // arrays needs little of it: stacks of their own size keep a big file's
  // memory for the file.
  pthread_attr_t attributi;
  if (pthread_attr_init(&attributi) == 0) {
    if (pthread_attr_setstacksize(&attributi, PILA_DEI_FILI) == 0)
      pthread_setattr_default_np(&attributi);
    pthread_attr_destroy(&attributi);
  }
  record_memoria = flusso::record_errore("out of memory");
  std::set_new_handler(senza_memoria);
  const int cartella = cartella_data();
  // Nothing the viewer did not mean to hand over stays open.
  close_range(FD_CARTELLA + 1, UINT_MAX, 0);
  if (!lettore::legge_ogni_formato() &&
      lettore::serve_la_libreria(STDIN_FILENO, nome))
    al_lettore_della_libreria(argv);
  lettore::confina(cartella, verboso);
  return lettore::leggi_file(STDIN_FILENO, cartella, nome, scrivi_tutto, alto);
}
