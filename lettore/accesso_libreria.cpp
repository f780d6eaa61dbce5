/*
 * Answers Assimp's file requests out of memory, so its importers never open a path themselves.
 * Exists and Open first reduce the name to one relative to the main file's folder; if that is the
 * main file, the caller's bytes serve, otherwise apri goes through apri_accanto and notes a
 * refusal in non_aperti_. Streams on the main file borrow those bytes, which must outlive them,
 * while streams on other files own theirs. AccessoPrestato attaches an Accesso to an importer for
 * a scope.
 */
#include "accesso_libreria.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "maglia.h"

namespace lettore {

namespace {

// The library reads every file from memory: the main file from the bytes
// already read, the others read whole once opened.
class FlussoMemoria : public Assimp::IOStream {
 public:
  FlussoMemoria(const unsigned char *dati, std::size_t n)
      : dati_(dati), n_(n) {}
  explicit FlussoMemoria(std::vector<unsigned char> proprio)
      : proprio_(std::move(proprio)) {
    // Set after the move, so that it points into the vector this stream now owns.
    dati_ = proprio_.data();
    n_ = proprio_.size();
  }

  std::size_t Read(void *dove, std::size_t misura,
                   std::size_t quanti) override {
    if (misura == 0 || quanti == 0 || !dove) return 0;
    // Whole items only: with 10 bytes left, 5 items of 4 give 2, and pos_ moves by 8. Dividing
    // avoids the overflow that misura * quanti could have; pos_ never passes n_, so the
    // subtraction cannot wrap.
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
      // From position 10, a step of -4 wraps round to 6; one of -11 becomes a huge value, which
      // the check below refuses, leaving pos_ as it was.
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

}  // namespace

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
  // With the main file "m/a.obj", "m/./t.mtl" becomes "./t.mtl", then "t.mtl".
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
    // The library may ask for the same name several times, through Exists and then Open.
    if (std::find(non_aperti_.begin(), non_aperti_.end(), riga) ==
        non_aperti_.end())
      non_aperti_.push_back(riga);
  }
  return fd;
}

bool Accesso::Exists(const char *nome) const {
  // Otherwise the answer comes from really opening the file, so a failure here is noted too.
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
  // Closes the descriptor on every way out, exceptions included; the stream keeps the bytes, not
  // the descriptor.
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
    non_aperti_.push_back(detto(relativo(nome)) + " (" + e.testo + ")");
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
  // Null puts Assimp's default handler back without deleting the lent one, so the importer must
  // still be alive here.
  importatore_.SetIOHandler(nullptr);
}

}  // namespace lettore
