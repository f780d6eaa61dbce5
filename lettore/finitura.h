// The last touches before sending: the built-in surface's sense of
// inside, point normals that agree with it, smooth or flat, and the size
// and place the stream asks for.
#ifndef LETTORE_FINITURA_H
#define LETTORE_FINITURA_H

#include "maglia.h"

namespace lettore {

// Winds every face so that its normal points into the solid. Faces joined
// across an edge are first wound alike, then each piece so joined is
// turned over if its signed volume about its own centre is positive (the
// outward winding most files have). A piece with no volume to speak of (a
// flat one) keeps the winding of its first face in the file.
void orienta_dentro(Maglia &m);

// True when more than a few percent of the edges between two faces bend
// by more than 45 degrees: a surface to show flat.
bool ha_spigoli(const Maglia &m);

// Unit point normals on the faces' side: the file's where it gave them
// (turned over where they disagree with the winding), otherwise the
// area-weighted normals of the faces about each point.
void normali_punti(Maglia &m);

// Centres the points on their mean and scales them to a radius of 1.
void normalizza(Maglia &m);

}  // namespace lettore

#endif
