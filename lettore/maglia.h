// The plain indexed polygon mesh that every stage of the reader passes on.
#ifndef LETTORE_MAGLIA_H
#define LETTORE_MAGLIA_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "flusso.h"
#include "immagine.h"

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
  // r, g, b of every face that the file gives a colour of its own, or
  // empty; a face the file leaves without one while others have one
  // holds SENZA_COLORE in its r.
  std::vector<float> colori;
  // r, g, b of the file's colour at every point, or empty; a point left
  // without one while others have one holds SENZA_COLORE in its r. A
  // face without a colour of its own takes its corners'. After welding,
  // where points of one position carried different colours, the distinct
  // colours instead, and colori_angoli names each corner's; otherwise
  // colori_angoli is empty and each point has its own.
  std::vector<float> colori_punti;
  std::vector<std::uint32_t> colori_angoli;
  // u, v and the number of the image (in tessiture) of every corner
  // where the file lays images on the faces, PASSO_UV floats a corner,
  // or empty; a corner of a face that shows no image holds SENZA_UV in
  // its u. Once the surface as drawn is split (dividi_pieghe per
  // colour), the same of every point instead.
  std::vector<float> uv;
  std::vector<Immagine> tessiture;
  // The faces of the file that were cut into triangles keep their own
  // outline for the edge lines: cut face k is the faces tagliate[2k] to
  // tagliate[2k + 1] - 1, and its outline runs along the points
  // contorni[inizi_contorni[k]] to contorni[inizi_contorni[k + 1] - 1]
  // (NESSUN_PUNTO where its point was dropped).
  std::vector<std::uint32_t> tagliate;
  std::vector<std::uint32_t> inizi_contorni{0};
  std::vector<std::uint32_t> contorni;
  // What the file said that the faces do not show: faces that named an
  // index into a colour map it does not carry (they keep the slot's
  // colour), and faces of 1 or 2 corners, which are points and lines.
  std::size_t facce_mappa = 0;
  std::size_t facce_scartate = 0;
  // The file's line segments, two points each: what a file without faces
  // shows as lines. A file with faces shows its faces alone.
  std::vector<std::uint32_t> segmenti;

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

// The r of a face or point without a colour of its own.
constexpr float SENZA_COLORE = -1.0f;

inline bool senza_colore(const float *rgb) {
  return rgb[0] == SENZA_COLORE;
}

constexpr std::uint32_t NESSUN_PUNTO = ~0u;

// The u of a corner or point that shows no image.
constexpr float SENZA_UV = -1e30f;
constexpr std::size_t PASSO_UV = 3;

inline bool senza_uv(const float *uv) {
  return uv[0] == SENZA_UV;
}

// The file's point colour at corner c, which may be SENZA_COLORE; null
// when the points have none.
inline const float *colore_di_angolo(const Maglia &m, std::size_t c) {
  if (m.colori_punti.empty()) return nullptr;
  const std::size_t i =
      m.colori_angoli.empty() ? m.angoli[c] : m.colori_angoli[c];
  return &m.colori_punti[3 * i];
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
