#include "accesso.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "flusso.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

namespace {

// A name from a file is cut to this, keeping its end, in the lines that
// tell it.
constexpr std::size_t MAX_NOME_DETTO = 200;

const char *tipo(mode_t modo) {
  if (S_ISDIR(modo)) return "not a regular file: a directory";
  if (S_ISFIFO(modo)) return "not a regular file: a FIFO";
  if (S_ISCHR(modo) || S_ISBLK(modo)) return "not a regular file: a device";
  if (S_ISSOCK(modo)) return "not a regular file: a socket";
  if (S_ISLNK(modo)) return "a symbolic link";
  return "not a regular file";
}

std::string perche(int errore) {
  if (errore == ELOOP) return "a symbolic link";
  return std::strerror(errore);
}

// The parts of relativo a walk takes: no "..", which could lead out of
// the folder; no empty part nor ".".
bool parti_di(const char *relativo, std::vector<std::string> &parti,
              std::string &motivo) {
  const char *p = relativo;
  while (*p) {
    const char *fine = std::strchr(p, '/');
    if (!fine) fine = p + std::strlen(p);
    std::string parte(p, fine);
    if (parte == "..") {
      motivo = "outside the file's folder";
      return false;
    }
    if (!parte.empty() && parte != ".") parti.push_back(parte);
    p = *fine ? fine + 1 : fine;
  }
  if (parti.empty()) motivo = "not a regular file: a directory";
  return !parti.empty();
}

// An entry as its folder lists it: what it is, known without opening it.
struct Voce {
  bool trovata = false;
  unsigned char tipo = DT_UNKNOWN;  // DT_UNKNOWN where the file system
                                    // does not say
};

// The entry nome of the folder elenco lists; false with why in motivo
// when the folder cannot be listed.
bool cerca(DIR *elenco, const std::string &nome, Voce &voce,
           std::string &motivo) {
  rewinddir(elenco);
  errno = 0;
  while (const dirent *d = readdir(elenco)) {
    if (nome != d->d_name) continue;
    voce.trovata = true;
    voce.tipo = d->d_type;
    return true;
  }
  if (errno != 0) motivo = std::strerror(errno);
  return errno == 0;
}

// Why the folder dentro has no folder parte to walk into, once opening it
// failed with errore: O_NOFOLLOW gives ENOTDIR for a symbolic link as for
// a file, so the folder's listing tells which.
std::string perche_non_cartella(int dentro, const std::string &parte,
                                int errore) {
  if (errore != ENOTDIR) return perche(errore);
  const int copia = openat(dentro, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *elenco = copia >= 0 ? fdopendir(copia) : nullptr;
  if (!elenco) {
    if (copia >= 0) close(copia);
    return perche(errore);
  }
  Voce voce;
  std::string motivo;
  const bool letta = cerca(elenco, parte, voce, motivo);
  closedir(elenco);
  if (letta && voce.trovata && voce.tipo == DT_LNK) return "a symbolic link";
  return perche(errore);
}

// The folder that holds the last of parti, open for listing: component
// by component from cartella, with no symbolic link on the way, so that
// nothing leads out of it. Folders are opened read-only, never O_PATH,
// which the filter refuses: O_DIRECTORY opens nothing that is not one.
DIR *cartella_sotto(int cartella, const std::vector<std::string> &parti,
                    std::string &motivo) {
  int dentro = openat(cartella, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dentro < 0) {
    motivo = perche(errno);
    return nullptr;
  }
  for (std::size_t i = 0; i + 1 < parti.size(); ++i) {
    const int d = openat(dentro, parti[i].c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d < 0) motivo = perche_non_cartella(dentro, parti[i], errno);
    close(dentro);
    if (d < 0) return nullptr;
    dentro = d;
  }
  DIR *elenco = fdopendir(dentro);
  if (!elenco) {
    motivo = std::strerror(errno);
    close(dentro);
  }
  return elenco;
}

// The entry nome of elenco, opened once its folder lists it as a regular
// file: a FIFO or a device is refused before anything opens it. Opened
// without following a link and without blocking; what was opened must be
// a regular file still.
int apri_elencato(DIR *elenco, const std::string &nome, std::string &motivo) {
  Voce voce;
  if (!cerca(elenco, nome, voce, motivo)) return -1;
  if (!voce.trovata) {
    motivo = std::strerror(ENOENT);
    return -1;
  }
  // A file system that does not tell the kind leaves it to the check
  // after opening, which refuses it just the same.
  if (voce.tipo != DT_REG && voce.tipo != DT_UNKNOWN) {
    motivo = tipo(DTTOIF(voce.tipo));
    return -1;
  }
  const int fd =
      openat(dirfd(elenco), nome.c_str(),
             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    motivo = voce.tipo == DT_REG && errno == ELOOP
                 ? "changed while it was opened"
                 : perche(errno);
    return -1;
  }
  struct stat aperto;
  const bool esaminato = fstat(fd, &aperto) == 0;
  if (!esaminato || !S_ISREG(aperto.st_mode)) {
    motivo = !esaminato            ? std::strerror(errno)
             : voce.tipo == DT_REG ? "changed while it was opened"
                                   : tipo(aperto.st_mode);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string detto(const std::string &nome) {
  if (nome.size() <= MAX_NOME_DETTO) return nome;
  return "..." + nome.substr(nome.size() - MAX_NOME_DETTO);
}

std::vector<unsigned char> contenuto(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    throw ErroreFile(std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw ErroreFile("not a regular file");
  // What the file holds as it is looked at; should it grow meanwhile,
  // the rest is not read.
  std::vector<unsigned char> dati(static_cast<std::size_t>(st.st_size));
  std::size_t letti = 0;
  while (letti < dati.size()) {
    const ssize_t n = pread(fd, dati.data() + letti, dati.size() - letti,
                            static_cast<off_t>(letti));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw ErroreFile(std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) break;
    letti += static_cast<std::size_t>(n);
  }
  dati.resize(letti);
  return dati;
}

namespace {

// Encoded before the file is mapped: the handler may only write.
std::vector<unsigned char> record_accorciato;

// A mapped file that shrinks leaves pages past its end that fault when
// read. The mapping lives only while the file is parsed, before anything
// but progress is written, and each progress record is one write of its
// own: the stream takes this one error whole.
void file_accorciato(int) {
  const unsigned char *p = record_accorciato.data();
  std::size_t n = record_accorciato.size();
  while (n > 0) {
    const ssize_t scritti = write(STDOUT_FILENO, p, n);
    if (scritti < 0 && errno == EINTR) continue;
    if (scritti <= 0) break;
    p += scritti;
    n -= static_cast<std::size_t>(scritti);
  }
  _exit(flusso::USCITA_ERRORE);
}

void sorveglia_accorciamento() {
  if (record_accorciato.empty())
    record_accorciato =
        flusso::record_errore("cannot read: the file shrank while it was read");
  struct sigaction a {};
  a.sa_handler = file_accorciato;
  sigemptyset(&a.sa_mask);
  sigaction(SIGBUS, &a, nullptr);
}

}  // namespace

FileMappato::FileMappato(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    throw ErroreFile(std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw ErroreFile("not a regular file");
  const auto n = static_cast<std::size_t>(st.st_size);
  void *m = MAP_FAILED;
  if (n > 0) {
    sorveglia_accorciamento();
    m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  }
  if (m == MAP_FAILED) {
    letti_ = contenuto(fd);
    dati_ = letti_.data();
    dimensione_ = letti_.size();
    return;
  }
  dati_ = static_cast<const unsigned char *>(m);
  dimensione_ = n;
  mappato_ = true;
}

FileMappato::~FileMappato() {
  if (!mappato_) return;
  munmap(const_cast<unsigned char *>(dati_), dimensione_);
  // Past the parse the stream may hold a surface, which no error follows.
  signal(SIGBUS, SIG_DFL);
}

int apri_accanto(int cartella, const char *relativo, std::string &motivo) {
  if (cartella < 0) {
    motivo = "no file beside it may be opened";
    return -1;
  }
  if (relativo[0] == '\0') {
    motivo = "no name";
    return -1;
  }
  if (relativo[0] == '/') {
    motivo = "an absolute path";
    return -1;
  }
  std::vector<std::string> parti;
  if (!parti_di(relativo, parti, motivo)) return -1;
  DIR *elenco = cartella_sotto(cartella, parti, motivo);
  if (!elenco) return -1;
  const int fd = apri_elencato(elenco, parti.back(), motivo);
  closedir(elenco);
  return fd;
}

bool leggi_accanto(int cartella, std::string nome,
                   std::vector<unsigned char> &dati, std::string &rifiuto) {
  while (nome.compare(0, 2, "./") == 0) nome.erase(0, 2);
  std::string motivo;
  const int fd = apri_accanto(cartella, nome.c_str(), motivo);
  if (fd >= 0) {
    try {
      dati = contenuto(fd);
    } catch (const ErroreFile &e) {
      motivo = e.what();
    }
    close(fd);
    if (motivo.empty()) return true;
  }
  rifiuto = detto(nome) + " (" + motivo + ")";
  return false;
}

}  // namespace lettore
