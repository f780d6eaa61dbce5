// Identical positions become one point, before anything is counted.
#ifndef LETTORE_SALDATURA_H
#define LETTORE_SALDATURA_H

#include "maglia.h"

namespace lettore {

// What the file's normals say of the welded surface.
enum NormaliFile {
  NORMALI_ASSENTI,   // none given, or none usable
  NORMALI_CONCORDI,  // one direction at each welded point: smooth
  NORMALI_DISCORDI   // split at the points of sharp edges: flat
};

// Scales the positions by a power of two so that the largest magnitude is
// below 1 (exact, and nothing later can overflow), welds identical
// positions and renumbers the corners. Keeps the summed file normals of
// each welded point only when they are concordi.
NormaliFile salda(Maglia &m);

}  // namespace lettore

#endif
