// Identical positions become one point, before anything is counted.
#ifndef LETTORE_SALDATURA_H
#define LETTORE_SALDATURA_H

#include "maglia.h"

namespace lettore {

// Scales the positions by a power of two so that the largest magnitude is
// below 1 (exact, and nothing later can overflow), welds identical
// positions and renumbers the corners. The file's normals, normalised,
// are kept as the distinct directions at each welded point (normali and
// normali_di); broken ones (of no length, or not finite) are dropped.
// The file's point colours go with their points: a welded point whose raw
// points differ in colour keeps each of them, for the corners that named
// it (colori_angoli).
void salda(Maglia &m);

}  // namespace lettore

#endif
