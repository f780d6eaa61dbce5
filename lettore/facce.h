// Faces as the builders take them: flusso::VERTICI_AMMESSI corners, convex and
// close to planar, since the viewer draws each as one polygon.
#ifndef LETTORE_FACCE_H
#define LETTORE_FACCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Keeps every face a builder takes, if it is convex and close to planar,
// as it is; triangulates the others on their own plane, each keeping its
// outline (Maglia::tagliate); drops those that repeat a corner in a row
// or have no area. Face and corner colours go with their faces. Returns
// how many of the file's faces are left; throws ErroreFile when none is.
// Reports its progress as the second half of the welding stage.
std::size_t sistema_facce(Maglia &m, flusso::Avanzamento &avanzamento);

// Triangles of a polygon in its own plane, by ear clipping: right for
// concave outlines. Appends corner triples to triangoli.
void triangola(const Maglia &m, const std::uint32_t *c, std::size_t n,
               std::vector<std::uint32_t> &triangoli);

// Drops the points that no face uses, with their file normals and
// colours, and renumbers the corners and the outlines. Where compattazione
// is given, it takes each point's new number (NESSUN_PUNTO: dropped;
// nothing when none moved).
void compatta(Maglia &m, std::vector<std::uint32_t> *compattazione = nullptr);

}  // namespace lettore

#endif
