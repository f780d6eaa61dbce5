// Handing a file over to its reader: the file and its folder opened by
// one lookup, and nothing opened that is not the regular file named.
#include "funzioni_consegna.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char *tipo_di(mode_t modo) {
  return S_ISDIR(modo)                    ? "a directory"
         : S_ISFIFO(modo)                 ? "a FIFO"
         : S_ISCHR(modo) || S_ISBLK(modo) ? "a device"
         : S_ISSOCK(modo)                 ? "a socket"
                                          : "of an unknown kind";
}

bool stesso_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && S_ISREG(a.st_mode) &&
         S_ISREG(b.st_mode);
}

void non_aperto(char *motivo, std::size_t dimensione, int errore) {
  std::snprintf(motivo, dimensione, "cannot be opened: %s",
                std::strerror(errore));
}

// What is said of a file that, once opened, is not the one looked at.
void cambiato(char *motivo, std::size_t dimensione, const struct stat &ora) {
  std::snprintf(motivo, dimensione, "%sit changed while it was opened",
                S_ISREG(ora.st_mode) ? "" : "not a regular file: ");
}

// The most symbolic links followed from the name given, as the kernel
// follows at most.
constexpr int MAX_COLLEGAMENTI = 40;

// A file looked up as one name in one folder, so that the folder a reader
// is handed is the one its file is in.
struct Ricerca {
  int cartella;         // the folder, a path descriptor; -1: none yet
  char nome[PATH_MAX];  // the file's name in it, one component
  struct stat visto;    // what that name is there, not followed
};

// Into r.nome the last component of percorso ("." when it ends in '/'),
// into cartella what comes before it ("." when nothing does). False when
// either does not fit: a path cut short would name another file.
bool dividi(const char *percorso, char *cartella, std::size_t dimensione,
            Ricerca &r) {
  const char *barra = std::strrchr(percorso, '/');
  const char *ultimo = barra == nullptr ? percorso : barra + 1;
  std::size_t lunghezza = barra == nullptr ? 1 : std::size_t(barra - percorso);
  if (barra == percorso) lunghezza = 1;  // the root
  if (lunghezza >= dimensione) return false;
  std::memcpy(cartella, barra == nullptr ? "." : percorso, lunghezza);
  cartella[lunghezza] = '\0';
  const char *nome = *ultimo == '\0' && barra != nullptr ? "." : ultimo;
  return std::snprintf(r.nome, sizeof r.nome, "%s", nome) < int(sizeof r.nome);
}

// r's folder becomes cartella, opened from da.
bool entra(int da, const char *cartella, Ricerca &r, char *motivo,
           std::size_t dimensione) {
  const int fd = openat(da, cartella, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    non_aperto(motivo, dimensione, errno);
    return false;
  }
  if (r.cartella >= 0) close(r.cartella);
  r.cartella = fd;
  return true;
}

// Looks at r's name; should it be a symbolic link, first at what the
// kernel reaches through it (a link to a FIFO or to nothing is refused as
// either would be, a "magic" link of /proc too), then takes its target
// from the link's own folder, link after link, until r is the folder the
// file really is in and its name there.
bool segui(Ricerca &r, char *motivo, std::size_t dimensione) {
  for (int salti = 0;; salti++) {
    if (fstatat(r.cartella, r.nome, &r.visto, AT_SYMLINK_NOFOLLOW) != 0) {
      non_aperto(motivo, dimensione, errno);
      return false;
    }
    if (!S_ISLNK(r.visto.st_mode)) return true;
    if (salti == MAX_COLLEGAMENTI) {
      non_aperto(motivo, dimensione, ELOOP);
      return false;
    }
    struct stat seguito;
    if (salti == 0 && fstatat(r.cartella, r.nome, &seguito, 0) != 0) {
      non_aperto(motivo, dimensione, errno);
      return false;
    }
    if (salti == 0 && !S_ISREG(seguito.st_mode)) {
      std::snprintf(motivo, dimensione, "not a regular file: it is %s",
                    tipo_di(seguito.st_mode));
      return false;
    }
    char bersaglio[PATH_MAX], cartella[PATH_MAX];
    const ssize_t n =
        readlinkat(r.cartella, r.nome, bersaglio, sizeof bersaglio);
    // EINVAL: no longer a link.
    if (n < 0 && errno == EINVAL) {
      std::snprintf(motivo, dimensione, "it changed while it was opened");
      return false;
    }
    if (n < 0 || n == ssize_t(sizeof bersaglio)) {
      non_aperto(motivo, dimensione, n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    bersaglio[n] = '\0';
    if (!dividi(bersaglio, cartella, sizeof cartella, r)) {
      non_aperto(motivo, dimensione, ENAMETOOLONG);
      return false;
    }
    if (!entra(r.cartella, cartella, r, motivo, dimensione)) return false;
  }
}

// Opens r's file, looked at as the regular file r.visto. It is pinned by
// a path descriptor, which opens nothing (a FIFO put in its place
// meanwhile is not opened, and its writer not released), and opened
// through that descriptor; what is opened is the file that was looked
// at, or it is refused.
int apri_visto(const Ricerca &r, char *motivo, std::size_t dimensione) {
  const int cammino =
      openat(r.cartella, r.nome, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat fermo;
  if (cammino < 0 || fstat(cammino, &fermo) != 0) {
    non_aperto(motivo, dimensione, errno);
    if (cammino >= 0) close(cammino);
    return -1;
  }
  if (!stesso_file(r.visto, fermo)) {
    close(cammino);
    cambiato(motivo, dimensione, fermo);
    return -1;
  }
  char via[64];
  std::snprintf(via, sizeof via, "/proc/self/fd/%d", cammino);
  const int modo = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(via, modo);
  // Without /proc, by its name once more: what it opens is checked below.
  if (fd < 0 && errno == ENOENT)
    fd = openat(r.cartella, r.nome, modo | O_NOFOLLOW);
  const int errore = errno;
  close(cammino);
  if (fd < 0) {
    non_aperto(motivo, dimensione, errore);
    return -1;
  }
  struct stat aperto;
  const bool esaminato = fstat(fd, &aperto) == 0;
  if (!esaminato || !stesso_file(r.visto, aperto)) {
    if (esaminato)
      cambiato(motivo, dimensione, aperto);
    else
      non_aperto(motivo, dimensione, errno);
    close(fd);
    return -1;
  }
  // A regular file never blocks; the reader reads it as any other.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int apri_file(const char *percorso, int &cartella, char *motivo,
              std::size_t dimensione) {
  Ricerca r;
  r.cartella = -1;
  char sua[PATH_MAX];
  int fd = -1;
  if (!dividi(percorso, sua, sizeof sua, r))
    non_aperto(motivo, dimensione, ENAMETOOLONG);
  else if (entra(AT_FDCWD, sua, r, motivo, dimensione) &&
           segui(r, motivo, dimensione)) {
    if (S_ISREG(r.visto.st_mode))
      fd = apri_visto(r, motivo, dimensione);
    else
      std::snprintf(motivo, dimensione, "not a regular file: it is %s",
                    tipo_di(r.visto.st_mode));
  }
  if (fd < 0 && r.cartella >= 0) close(r.cartella);
  cartella = fd < 0 ? -1 : r.cartella;
  return fd;
}

bool file_leggibile(const char *percorso, char *motivo,
                    std::size_t dimensione) {
  int cartella;
  const int fd = apri_file(percorso, cartella, motivo, dimensione);
  if (fd < 0) return false;
  close(fd);
  close(cartella);
  return true;
}
