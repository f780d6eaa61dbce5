// The plain indexed polygon mesh that every stage of the reader passes on.
#ifndef LETTORE_MAGLIA_H
#define LETTORE_MAGLIA_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "flusso.h"

namespace lettore {

struct Maglia {
  std::vector<double> posizioni;  // x, y, z of every point
  // x, y, z of every point, or empty. Between welding and the split at
  // the creases, the file's distinct unit normals at each position
  // instead: normale k belongs to point normali_di[k], and a point may
  // have none, one or several.
  std::vector<double> normali;
  std::vector<std::uint32_t> normali_di;
  // The reader has welded the points already, on the file's own floats
  // (SaldaturaFloat): they are distinct, and normali is in the welded form.
  bool saldata = false;
  // Face f has the corners angoli[inizi[f]] ... angoli[inizi[f + 1] - 1].
  std::vector<std::uint32_t> inizi{0};
  std::vector<std::uint32_t> angoli;
  // r, g, b of every face, or empty; a face the file leaves without a
  // colour while others have one holds SENZA_COLORE in its r.
  std::vector<float> colori;
  // What the file said that the faces do not show: faces that named an
  // index into a colour map it does not carry (they keep the slot's
  // colour), and faces of 1 or 2 corners, which are points and lines.
  std::size_t facce_mappa = 0;
  std::size_t facce_scartate = 0;

  std::size_t npunti() const { return posizioni.size() / 3; }
  std::size_t nfacce() const { return inizi.size() - 1; }
  std::uint32_t nangoli(std::size_t f) const { return inizi[f + 1] - inizi[f]; }
  const std::uint32_t *faccia(std::size_t f) const {
    return angoli.data() + inizi[f];
  }
  const double *punto(std::size_t i) const { return &posizioni[3 * i]; }
  void chiudi_faccia() {
    inizi.push_back(static_cast<std::uint32_t>(angoli.size()));
  }
};

// The r of a face without a colour of its own.
constexpr float SENZA_COLORE = -1.0f;

inline bool senza_colore(const float *rgb) {
  return rgb[0] == SENZA_COLORE;
}

// A colour component as the stream takes it, from 0 to 1: a file's
// out-of-range or broken (NaN) values, and rounding in a mean, are kept
// inside.
inline float in_unita(float v) {
  return v > 0 ? (v < 1 ? v : 1) : 0;
}

// What is wrong with a file, in the words its error record will carry.
// They travel as testo, with its length: what() would end them at the
// first NUL a library's words might hold.
struct ErroreFile : std::runtime_error {
  explicit ErroreFile(const std::string &t) : std::runtime_error(t), testo(t) {}
  std::string testo;
};

// A surface with no extent cannot be scaled to the store's size. Three
// stages find that out, each from what it measures (the largest
// coordinate, the points left after welding, the radius about the mean);
// all of them refuse it in these words.
inline void esigi_punti_distinti(bool distinti) {
  if (!distinti) throw ErroreFile(flusso::TUTTI_COINCIDENTI);
}

}  // namespace lettore

#endif
