// Placeholder until the generated surface lands: a tetrahedron.
#include "dichiarazione_poliedro.h"

#include "funzioni_inserimento.h"

// Declares points first, since each face builder computes its normal from them, then finishes slot
// 0.
void inizializza_poliedro(void) {
  creapunto(0, 0, 3, 3, 3, 1, 1, 1);
  creapunto(0, 1, 3, -3, -3, 1, -1, -1);
  creapunto(0, 2, -3, 3, -3, -1, 1, -1);
  creapunto(0, 3, -3, -3, 3, -1, -1, 1);
  // This corner order turns the normal outward: (36, 36, -36) when distanza is 1.
  creafaccia3(0, 0, 0, 1, 2, 'g');
  creafaccia3(0, 1, 0, 3, 1, 'g');
  creafaccia3(0, 2, 0, 2, 3, 'g');
  creafaccia3(0, 3, 1, 3, 2, 'g');
  creapoliedro(0, 4, 4, 1);
}
