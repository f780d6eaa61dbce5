// The images a file lays on its faces, decoded in the reader and brought
// within the stream's size.
#ifndef LETTORE_IMMAGINE_H
#define LETTORE_IMMAGINE_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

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

// The one image a file's faces show: the first of those its materials
// name that can be read. The faces that name another keep their colour;
// each image not shown is said once on stderr, with why.
class ImmagineDelFile {
 public:
  // Whether the faces that name nome show it. The first time it is
  // named, while no image is shown yet, leggi(nome, immagine, perche)
  // reads it: false with why in perche when it cannot.
  template <typename Leggi>
  bool mostrata(const std::string &nome, Leggi leggi) {
    if (letta_) {
      if (nome == scelta_) return true;
      altra(nome);
      return false;
    }
    if (!dette_.insert(nome).second) return false;
    std::string perche;
    if (leggi(nome, immagine, perche)) {
      scelta_ = nome;
      letta_ = true;
      return true;
    }
    immagine = Immagine();
    di(nome, perche);
    return false;
  }
  // Says once that nome is not shown, and why.
  void non_mostrata(const std::string &nome, const std::string &perche);

  Immagine immagine;  // the one shown

 private:
  void di(const std::string &nome, const std::string &perche);
  void altra(const std::string &nome);
  std::string scelta_;
  bool letta_ = false;
  std::set<std::string> dette_;
};

}  // namespace lettore

#endif
