#include "accesso.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "maglia.h"

namespace lettore {

namespace {

// A name from a file is cut to this, keeping its end, in the lines that
// tell it.
constexpr std::size_t MAX_NOME_DETTO = 200;

constexpr int MAX_TENTATIVI_OPENAT2 = 64;

// The library reads every file from memory: the main file from the bytes
// already read, the others read whole once opened.
class FlussoMemoria : public Assimp::IOStream {
 public:
  FlussoMemoria(const unsigned char *dati, std::size_t n)
      : dati_(dati), n_(n) {}
  explicit FlussoMemoria(std::vector<unsigned char> proprio)
      : proprio_(std::move(proprio)) {
    dati_ = proprio_.data();
    n_ = proprio_.size();
  }

  std::size_t Read(void *dove, std::size_t misura,
                   std::size_t quanti) override {
    if (misura == 0 || quanti == 0 || !dove) return 0;
    const std::size_t interi = std::min(quanti, (n_ - pos_) / misura);
    if (interi > 0) std::memcpy(dove, dati_ + pos_, interi * misura);
    pos_ += interi * misura;
    return interi;
  }
  std::size_t Write(const void *, std::size_t, std::size_t) override {
    return 0;
  }
  // A step back comes as a wrapped-around size_t, as the library's own
  // memory stream takes it.
  aiReturn Seek(std::size_t scarto, aiOrigin da) override {
    std::size_t nuova;
    if (da == aiOrigin_SET) {
      nuova = scarto;
    } else if (da == aiOrigin_END) {
      if (scarto > n_) return AI_FAILURE;
      nuova = n_ - scarto;
    } else {
      nuova = pos_ + scarto;
    }
    if (nuova > n_) return AI_FAILURE;
    pos_ = nuova;
    return AI_SUCCESS;
  }
  std::size_t Tell() const override { return pos_; }
  std::size_t FileSize() const override { return n_; }
  void Flush() override {}

 private:
  std::vector<unsigned char> proprio_;
  const unsigned char *dati_ = nullptr;
  std::size_t n_ = 0;
  std::size_t pos_ = 0;
};

const char *tipo(mode_t modo) {
  if (S_ISDIR(modo)) return "not a regular file: a directory";
  if (S_ISFIFO(modo)) return "not a regular file: a FIFO";
  if (S_ISCHR(modo) || S_ISBLK(modo)) return "not a regular file: a device";
  if (S_ISSOCK(modo)) return "not a regular file: a socket";
  if (S_ISLNK(modo)) return "a symbolic link";
  return "not a regular file";
}

std::string perche(int errore) {
  if (errore == EXDEV) return "outside the file's folder";
  return std::strerror(errore);
}

// Component by component, for a kernel without openat2: no "..", and no
// symbolic link on the way, so nothing leads out of the folder.
int apri_passo_passo(int cartella, const char *relativo, int modo,
                     std::string &motivo) {
  std::vector<std::string> parti;
  const char *p = relativo;
  while (*p) {
    const char *fine = std::strchr(p, '/');
    if (!fine) fine = p + std::strlen(p);
    std::string parte(p, fine);
    if (parte == "..") {
      motivo = "outside the file's folder";
      return -1;
    }
    if (!parte.empty() && parte != ".") parti.push_back(parte);
    p = *fine ? fine + 1 : fine;
  }
  if (parti.empty()) {
    motivo = "not a regular file: a directory";
    return -1;
  }
  int dentro = cartella;
  for (std::size_t i = 0; i + 1 < parti.size(); ++i) {
    const int d = openat(dentro, parti[i].c_str(),
                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int errore = errno;
    if (dentro != cartella) close(dentro);
    if (d < 0) {
      motivo = perche(errore);
      return -1;
    }
    dentro = d;
  }
  const int fd = openat(dentro, parti.back().c_str(), modo);
  const int errore = errno;
  if (dentro != cartella) close(dentro);
  if (fd < 0) motivo = perche(errore);
  return fd;
}

// relativo beneath cartella, never through a "magic" link of /proc.
int apri_sotto(int cartella, const char *relativo, int modo,
               std::string &motivo) {
  open_how come{};
  come.flags = static_cast<unsigned>(modo);
  come.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // A ".." met while anything on the machine is renamed makes the kernel
  // give up the walk, to be tried again.
  long fd;
  int tentativi = 0;
  do fd = syscall(SYS_openat2, cartella, relativo, &come, sizeof come);
  while (fd < 0 && errno == EAGAIN && ++tentativi < MAX_TENTATIVI_OPENAT2);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno != ENOSYS) {
    motivo = perche(errno);
    return -1;
  }
  return apri_passo_passo(cartella, relativo, modo, motivo);
}

std::string detto(const std::string &nome) {
  if (nome.size() <= MAX_NOME_DETTO) return nome;
  return "..." + nome.substr(nome.size() - MAX_NOME_DETTO);
}

}  // namespace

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
  // Looked at before it is opened, since opening a FIFO or a device can
  // already do something; then what was opened must be what was seen.
  const int visto =
      apri_sotto(cartella, relativo, O_PATH | O_NOFOLLOW | O_CLOEXEC, motivo);
  if (visto < 0) return -1;
  struct stat prima, dopo;
  const bool esaminato = fstat(visto, &prima) == 0;
  close(visto);
  if (!esaminato) {
    motivo = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(prima.st_mode)) {
    motivo = tipo(prima.st_mode);
    return -1;
  }
  const int fd = apri_sotto(
      cartella, relativo,
      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, motivo);
  if (fd < 0) return -1;
  if (fstat(fd, &dopo) != 0 || !S_ISREG(dopo.st_mode) ||
      dopo.st_dev != prima.st_dev || dopo.st_ino != prima.st_ino) {
    close(fd);
    motivo = "changed while it was opened";
    return -1;
  }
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

Accesso::Accesso(const unsigned char *dati, std::size_t n, const char *nome,
                 int cartella)
    : dati_(dati), n_(n), nome_(nome), cartella_(cartella) {
  const std::size_t barra = nome_.rfind('/');
  if (barra != std::string::npos) cartella_nome_ = nome_.substr(0, barra + 1);
}

// The library names a file beside the main one by the main file's folder
// and the name the file gives; what is opened is that name, beneath the
// folder's descriptor.
std::string Accesso::relativo(const char *nome) const {
  std::string r(nome);
  if (!cartella_nome_.empty() &&
      r.compare(0, cartella_nome_.size(), cartella_nome_) == 0)
    r.erase(0, cartella_nome_.size());
  while (r.compare(0, 2, "./") == 0) r.erase(0, 2);
  return r;
}

bool Accesso::principale(const std::string &relativo) const {
  return relativo == nome_.substr(cartella_nome_.size());
}

int Accesso::apri(const char *nome) const {
  const std::string r = relativo(nome);
  std::string motivo;
  const int fd = apri_accanto(cartella_, r.c_str(), motivo);
  if (fd < 0) {
    const std::string riga = detto(r) + " (" + motivo + ")";
    if (std::find(non_aperti_.begin(), non_aperti_.end(), riga) ==
        non_aperti_.end())
      non_aperti_.push_back(riga);
  }
  return fd;
}

bool Accesso::Exists(const char *nome) const {
  if (nome == nome_ || principale(relativo(nome))) return true;
  const int fd = apri(nome);
  if (fd < 0) return false;
  close(fd);
  return true;
}

Assimp::IOStream *Accesso::Open(const char *nome, const char *modo) {
  if (modo && std::strpbrk(modo, "wa+")) return nullptr;
  if (nome == nome_ || principale(relativo(nome)))
    return new FlussoMemoria(dati_, n_);
  struct Chiuso {
    int fd;
    ~Chiuso() {
      if (fd >= 0) close(fd);
    }
  } aperto{apri(nome)};
  if (aperto.fd < 0) return nullptr;
  try {
    return new FlussoMemoria(contenuto(aperto.fd));
  } catch (const ErroreFile &e) {
    non_aperti_.push_back(detto(relativo(nome)) + " (" + e.what() + ")");
    return nullptr;
  }
}

void Accesso::Close(Assimp::IOStream *file) {
  delete file;
}

AccessoPrestato::AccessoPrestato(Assimp::Importer &importatore,
                                 Accesso &accesso)
    : importatore_(importatore) {
  importatore_.SetIOHandler(&accesso);
}

AccessoPrestato::~AccessoPrestato() {
  importatore_.SetIOHandler(nullptr);
}

}  // namespace lettore
