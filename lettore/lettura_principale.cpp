#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "accesso.h"
#include "lettura.h"
#include "lettura_propria.h"

namespace lettore {

namespace {

// The bytes of a file's start that choose its format where its name does
// not: its first word.
constexpr std::size_t BYTE_INIZIO = 1 << 16;

}  // namespace

Maglia leggi_aperto(int fd, int cartella, const char *nome,
                    flusso::Avanzamento &avanzamento, Alto alto) {
  const FileMappato file(fd);
  return leggi_principale(file.dati(), file.dimensione(), nome, cartella,
                          avanzamento, alto);
}

Maglia leggi_byte(const unsigned char *dati, std::size_t n,
                  const char *estensione, flusso::Avanzamento &avanzamento,
                  Alto alto) {
  const std::string nome = std::string("memoria") +
                           (estensione && *estensione ? "." : "") +
                           (estensione ? estensione : "");
  return leggi_principale(dati, n, nome.c_str(), -1, avanzamento, alto);
}

Maglia leggi_principale(const unsigned char *dati, std::size_t n,
                        const char *nome, int cartella,
                        flusso::Avanzamento &avanzamento, Alto alto) {
  avanzamento.segna(flusso::FASE_LETTURA, 0);
  const char *estensione = estensione_di(nome);
  const Formato formato = formato_di(dati, n, estensione);
  if (formato == FORMATO_ALTRO && !legge_ogni_formato())
    throw ErroreFile("internal error: the library's formats are read by " +
                     std::string(LETTORE_LIBRERIA) + ", not by this reader");
  Maglia m = formato != FORMATO_ALTRO
                 ? leggi_proprio(formato, dati, n, cartella, avanzamento)
                 : leggi_libreria(dati, n, nome, cartella, avanzamento);
  raddrizza(m, alto_del_file(alto, formato, estensione));
  return m;
}

bool serve_la_libreria(int fd, const char *nome) {
  const char *estensione = estensione_di(nome);
  // A name's extension of ours is read by a reader of ours, whatever the
  // bytes.
  if (formato_di(nullptr, 0, estensione) != FORMATO_ALTRO) return false;
  std::vector<unsigned char> inizio(BYTE_INIZIO);
  ssize_t n;
  do {
    n = pread(fd, inizio.data(), inizio.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return true;
  inizio.resize(std::size_t(n));
  struct stat st;
  if (fstat(fd, &st) != 0) return true;
  // Where the file goes on past its start, the start up to its last line
  // end: its first word is then the whole file's, not cut short.
  std::size_t visti = inizio.size();
  if (std::size_t(st.st_size) != visti)
    while (visti > 0 && inizio[visti - 1] != '\n') --visti;
  return formato_di(inizio.data(), visti, estensione) == FORMATO_ALTRO;
}

}  // namespace lettore
