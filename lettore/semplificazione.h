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

// The coarse pass that a big surface's simplification begins with
// clusters its points on a grid by their positions alone, blind to the
// weld and to which faces are kept: it can be made on the triangles as
// read, beside the weld and the sorting out of the faces, instead of
// after them.
struct Abbozzo {
  Posizioni posizioni;              // the points as read
  Grezzi<unsigned> letti;           // the triangles as read
  std::vector<unsigned> triangoli;  // the coarse pass's, once made, on
  std::vector<unsigned> originali;  // these points as read (none: their
                                    // own numbers)
  float errore = 0;                 // the coarse pass's, once made
};

// What the coarse pass needs of m as read, copied, when m is made of
// triangles and has enough of them to take the pass; else nothing.
Abbozzo da_abbozzare(const Maglia &m);

// The coarse pass, on the triangles and points copied.
void abbozza(Abbozzo &a);

// The coarse pass's triangles renumbered from the points as read to the
// points of the surface as welded (saldatura, empty when nothing moved)
// and compacted (compattazione, the same): false when they cannot be,
// a point they use being gone, or when none is left.
bool rinumera(Abbozzo &a, const std::vector<unsigned> &saldatura,
              const std::vector<std::uint32_t> &compattazione,
              std::size_t npunti);

// The same for a surface that does not fit, left as it is: the surface
// simplified, its faces coloured from colori (one for each face of m, or
// empty), with only the points it uses and their file directions; from
// the coarse pass made already, on m's points, when one is given.
Maglia semplificata(const Maglia &m, const std::vector<float> &colori,
                    double &errore, flusso::Avanzamento &avanzamento,
                    std::size_t max_punti = flusso::MAX_PUNTI_FLUSSO,
                    Abbozzo *abbozzo = nullptr);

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
