/*
 * Defines the reference identity and an exact, tolerance-free comparison; a NaN entry fails.
 */
#include "matrice_identita.h"

const double IDENTITA[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool identita_esatta(const double mat[16]) {
  for (int i = 0; i < 16; i++)
    if (mat[i] != IDENTITA[i]) return false;
  return true;
}
