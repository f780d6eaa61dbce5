// curvalia-lettore FILE: reads one mesh file and writes its record stream
// on standard output, for the viewer that started it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "flusso.h"
#include "lettore.h"
#include "scrittura.h"

namespace {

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

void senza_memoria() {
  scrivi_tutto(record_memoria.data(), record_memoria.size());
  _exit(flusso::USCITA_MEMORIA);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: curvalia-lettore FILE\n");
    return flusso::USCITA_USO;
  }
  record_memoria = flusso::record_errore("out of memory");
  std::set_new_handler(senza_memoria);
  return lettore::leggi_file(argv[1], scrivi_tutto);
}
