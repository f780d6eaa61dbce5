// A first, fine clustering of a big surface's points on a grid, on
// threads, ahead of meshoptimizer's coarse pass: that pass searches its
// grid with passes over every triangle, on one thread, and on a surface
// of millions of triangles it is the longest wait before the proxy. Here
// one pass brings the surface to a few times the coarse pass's target,
// which it then reaches in a fraction of the time.
#ifndef LETTORE_RAGGRUPPAMENTO_H
#define LETTORE_RAGGRUPPAMENTO_H

#include <cstddef>
#include <vector>

#include "semplificazione.h"

namespace lettore {

// The triangles t, indici corners (corners on the points at posizioni, three
// floats each) with every point moved to the one of its grid cell nearest the
// cell's mean, the cells sized so that about bersaglio triangles are left;
// those left with two corners in one cell are dropped. The points named, in
// their order, and the box's corners beside them, are in the result's
// posizioni, their numbers among the points given in originali. errore is
// the most a point moved, relative to the box's longest side. The outcome
// is the same however many threads there are. Nothing (tutti) when the
// surface has no more than twice bersaglio triangles.
PuntiUsati raggruppa(const Posizioni &posizioni, const unsigned *t,
                     std::size_t indici, std::size_t bersaglio, float &errore);

}  // namespace lettore

#endif
