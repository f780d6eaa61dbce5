// Fitting a surface too big for the store, with meshoptimizer.
#ifndef LETTORE_SEMPLIFICAZIONE_H
#define LETTORE_SEMPLIFICAZIONE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fili.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Positions as meshoptimizer takes them, three floats a point; sized
// without zeroing, they are first touched as they are filled, on threads.
using Posizioni = Grezzi<float>;

// Leaves a surface that fits the store, with at most max_punti points, as
// it is and returns false. Otherwise triangulates it, simplifies it until
// it has at most max_punti points and flusso::MAX_FACCE_FLUSSO faces,
// returns true and puts in errore the error of the whole chain relative
// to the surface's size. Each face takes the colour of one face of the
// surface given that it stands for (the nearest about its corners), or
// none where that face has none: never a mean of several.
bool semplifica(Maglia &m, double &errore, flusso::Avanzamento &avanzamento,
                std::size_t max_punti = flusso::MAX_PUNTI_FLUSSO);

// The same for a surface that does not fit, left as it is: the surface
// simplified, its faces coloured from colori (one for each face of m, or
// empty), with only the points it uses and their file directions.
Maglia semplificata(const Maglia &m, const std::vector<float> &colori,
                    double &errore, flusso::Avanzamento &avanzamento,
                    std::size_t max_punti = flusso::MAX_PUNTI_FLUSSO);

// Whether a surface of punti points and facce faces fits the stream, with
// at most max_punti points.
bool entra(std::size_t punti, std::size_t facce,
           std::size_t max_punti = flusso::MAX_PUNTI_FLUSSO);

// The points that a list of triangles uses, renumbered in their own
// order, with the triangles on them; nothing when it uses them all.
struct PuntiUsati {
  bool tutti = false;
  Posizioni posizioni;
  std::vector<unsigned> triangoli;
  std::vector<unsigned> originali;  // of each point kept
};

// The quadric pass costs what its points cost, used or not. After the
// coarse pass, a few tens of thousands of the file's points are left
// named by triangles: only those go to it, in their order, so that it
// takes them in the same order as before. It measures its error against
// the box of the points it is given, which must stay the file's: where
// the points left do not reach a side of it, a corner of that box goes
// along, apart from every point left on the side it reaches beyond them,
// and named by no triangle.
PuntiUsati punti_usati_soli(const Posizioni &posizioni,
                            const std::vector<unsigned> &triangoli);

}  // namespace lettore

#endif
