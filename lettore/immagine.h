// The images a file lays on its faces, decoded in the reader and brought
// within the stream's size.
#ifndef LETTORE_IMMAGINE_H
#define LETTORE_IMMAGINE_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "flusso.h"

namespace lettore {

// Texels r, g, b, a, in rows of larghezza, the lowest row first as GL
// takes them; none when larghezza is 0.
struct Immagine {
  std::uint32_t larghezza = 0, altezza = 0;
  std::vector<unsigned char> rgba;
};

// The most an image may hold to be decoded at all, whatever it is scaled
// down to afterwards: 256 MiB of texels.
constexpr std::uint32_t MAX_LATO_DECODIFICA = 16384;
constexpr std::uint64_t MAX_TEXEL_DECODIFICA = std::uint64_t(8192) * 8192;

// The image file's bytes (PNG, JPEG, TGA, BMP, ...), decoded and scaled to
// the stream's cap. Its size is read and checked before any texel is
// decoded. False, with why in motivo, when it cannot be.
bool decodifica_immagine(const unsigned char *dati, std::size_t n,
                         Immagine &immagine, std::string &motivo);

// The image file at nome beneath the folder open on cartella (as
// leggi_accanto opens it), decoded as decodifica_immagine does; false
// with why in motivo.
bool leggi_immagine_accanto(int cartella, const std::string &nome,
                            Immagine &immagine, std::string &motivo);

// Texels b, g, r, a in rows of larghezza, the top row first, as the
// library holds an image it decoded itself; scaled to the cap.
Immagine da_bgra(const unsigned char *bgra, std::uint32_t larghezza,
                 std::uint32_t altezza);

// The image scaled down by a whole factor, each texel the mean of the
// block it stands for, until neither side is past the stream's cap.
Immagine entro_il_limite(Immagine immagine);

// The images a file's faces show: those its materials name that can be
// read, up to the stream's most. The faces that name another keep their
// colour; each image not shown is said once on stderr, with why.
class ImmaginiDelFile {
 public:
  // The number of the image nome among those shown, or -1 when it is not
  // shown. The first time it is named, leggi(nome, immagine, perche)
  // reads it: false with why in perche when it cannot.
  template <typename Leggi>
  int indice(const std::string &nome, Leggi leggi) {
    for (std::size_t k = 0; k < nomi_.size(); ++k)
      if (nomi_[k] == nome) return static_cast<int>(k);
    if (!dette_.insert(nome).second) return -1;
    if (immagini.size() == flusso::MAX_TESSITURE) {
      troppe(nome);
      return -1;
    }
    Immagine immagine;
    std::string perche;
    if (!leggi(nome, immagine, perche)) {
      di(nome, perche);
      return -1;
    }
    immagini.push_back(std::move(immagine));
    nomi_.push_back(nome);
    return static_cast<int>(immagini.size() - 1);
  }
  // Says once that nome is not shown, and why.
  void non_mostrata(const std::string &nome, const std::string &perche);

  std::vector<Immagine> immagini;  // those shown, in their numbers' order

 private:
  void di(const std::string &nome, const std::string &perche);
  void troppe(const std::string &nome);
  std::vector<std::string> nomi_;
  std::set<std::string> dette_;
};

}  // namespace lettore

#endif
