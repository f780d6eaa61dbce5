// A file of points or lines alone: it has no surface to show, so the
// viewer draws its points or its segments, and the store holds a box in
// their place.
#ifndef LETTORE_PUNTI_E_LINEE_H
#define LETTORE_PUNTI_E_LINEE_H

#include "adattamento.h"
#include "finitura.h"
#include "intera.h"
#include "maglia.h"

namespace lettore {

// Whether m holds points or lines alone: it has no faces. Its segments,
// when it has any, are what it shows; else every point.
inline bool solo_punti_o_linee(const Maglia &m) {
  return m.nfacce() == 0;
}

// Along no axis is the store's box thinner than this part of its longest
// side: a flat cloud or a straight line still has faces with area.
constexpr double MIN_SPESSORE_SCATOLA = 0.01;
// Half the longest side of the box, for coordinates brought below 1 in
// size, under which the points are taken to coincide.
constexpr double MIN_LATO_SCATOLA = 1e-12;

// The store's stand-in for the points or lines of m: the box about them,
// wound and lit as every proxy is, in the frame of the stream (centred,
// a radius of 1). m keeps the points its segments name (all of them, when
// it has none), in their order, scaled by a power of two as welding
// scales a surface's. Throws ErroreFile.
Adattata adatta_punti_e_linee(Maglia m);

// The points or lines of m as drawn, in the frame of cornice, flagged
// flusso::SEGNO_PUNTI or flusso::SEGNO_LINEE.
Intera intera_punti_e_linee(const Maglia &m, const Cornice &cornice);

// The coarser level of a cloud w of more than flusso::MAX_PUNTI_GROSSOLANA
// points: that many of them, evenly through the file's order, with their
// colours. None (no points) for fewer, and for lines.
Intera grossolana_punti(const Intera &w);

}  // namespace lettore

#endif
