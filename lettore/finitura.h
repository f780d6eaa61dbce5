// The last touches before sending: the built-in surface's sense of
// inside, point normals that agree with it and follow its creases, and
// the size and place the stream asks for.
#ifndef LETTORE_FINITURA_H
#define LETTORE_FINITURA_H

#include <cstdint>
#include <vector>

#include "maglia.h"

namespace lettore {

// The sides of a surface's faces gathered edge by edge, for the stages
// that walk its edges in turn: good while the faces keep their points.
// Turning a face over keeps them; the senses recorded stay those found.
struct LatiRaccolti {
  // A side under its lower end: its higher end, and its face with DIRITTO
  // set when the face runs from the lower end.
  struct Voce {
    std::uint32_t b, faccia;
  };
  static constexpr std::uint32_t DIRITTO = 1u << 31;
  // The sides under point a are voci[inizi[a]] to voci[inizi[a + 1] - 1],
  // by higher end, then by face.
  std::vector<std::uint32_t> inizi;
  std::vector<Voce> voci;
};

LatiRaccolti raccogli_lati(const Maglia &m);

// Whether some side of a face runs along no other face: the surface is
// open there, and either of its sides may face the viewer.
bool aperta(const LatiRaccolti &lati);

// Winds every face so that its normal points into the solid. Faces joined
// across an edge are first wound alike, then each piece so joined is
// turned over if its signed volume about its own centre is positive (the
// outward winding most files have). A piece with no volume to speak of (a
// flat one) keeps the winding of its first face in the file. An open
// piece (one with a side no other face shares) is wound instead so that
// most of its area shows the viewer, who looks down -z at the surface as
// sent, its lit side: its normals point away from the viewer there, as
// the front of a closed piece's do. An open piece that shows about as
// much of either side (a shell with a small hole) is taken for closed.
void orienta_dentro(Maglia &m);
// The same with its sides gathered already.
void orienta_dentro(Maglia &m, const LatiRaccolti &lati);

// Faces that meet at more than this, in degrees, have a crease between
// them: each side of it gets a point and a normal of its own.
constexpr double ANGOLO_PIEGA = 30.0;

// Gives each face's corners points of their own wherever the surface
// bends sharply, and every point a unit normal on its faces' side. Where
// the file gives directions at a point, each corner takes the one nearest
// to its face's plane, and the corners that take the same share a point
// with it as its normal. Elsewhere two faces along an edge keep sharing
// their corners' points when they meet at no more than ANGOLO_PIEGA, and
// a point's normal is the area-weighted mean of its faces' normals.
// Leaves normali one for each point. With per_colore, the surface as
// drawn: a corner takes its face's own colour, else its point's, and
// corners that share a normal but not a colour get points of their own
// (with that normal); colori_punti is then one colour for each point,
// SENZA_COLORE for a point without one. Corners of different texture
// coordinates are told apart the same way (the image's seams), and uv is
// then one u, v for each point.
void dividi_pieghe(Maglia &m, bool per_colore = false);
// The same with its sides gathered already, which it lets go once it has
// walked them.
void dividi_pieghe(Maglia &m, bool per_colore, LatiRaccolti lati);

// Every point's normal the area-weighted mean of its faces' normals, with
// no point split: a surface that the split would make too big.
void normali_lisce(Maglia &m);

// The centre and scale that normalizza applies.
struct Cornice {
  double centro[3];
  double raggio;
};

// Coordinate k of a point, x, in the frame of c.
inline double in_cornice(const Cornice &c, double x, int k) {
  return (x - c.centro[k]) / c.raggio;
}

// Centres the points on their mean and scales them to a radius of 1.
// Returns the centre and the radius it took.
Cornice normalizza(Maglia &m);

}  // namespace lettore

#endif
