// Fitting a surface too big for the store, with meshoptimizer.
#ifndef LETTORE_SEMPLIFICAZIONE_H
#define LETTORE_SEMPLIFICAZIONE_H

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Leaves a surface that fits the store as it is and returns false.
// Otherwise triangulates it, simplifies it until it has at most MAX_PUNTI
// points and MAX_FACCE faces, returns true and puts in errore the error
// of the whole chain relative to the surface's size.
bool semplifica(Maglia &m, double &errore, Avanzamento &avanzamento);

}  // namespace lettore

#endif
