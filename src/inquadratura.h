// How a thumbnail frames its surface: the scale and shift of the picture
// that make the surface, as every frame projects it, fill the view.
#ifndef INQUADRATURA_H
#define INQUADRATURA_H

#include "curvalia.h"

// In normalised device coordinates: a point projected at (x, y) goes to
// (scala x + dx, scala y + dy).
struct Inquadratura {
  double scala;
  double dx;
  double dy;
};

// For the n points (their coord), seen as every frame sees them (the eye
// DISTANZA_OCCHIO back along z, the perspective of vista.h at this
// aspect): the box of their projections is centred in the view and grows
// until its longer side is margine short of the view's, both in device
// coordinates, where the view is 2 wide and 2 high. Points at or behind
// the eye are left out; with none left, or all projected on one point,
// the picture stays as it is (scala 1, no shift).
Inquadratura inquadra(const Punto *punti, int n, double aspetto,
                      double margine);

#endif
