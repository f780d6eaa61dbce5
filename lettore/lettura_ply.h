// PLY files: ASCII and binary in either byte order, any elements, the
// points' places, normals and colours and the faces' corners and colours
// taken, every other property passed over by its declared size.
#ifndef LETTORE_LETTURA_PLY_H
#define LETTORE_LETTURA_PLY_H

#include <cstddef>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Whether the file begins with the word ply.
bool inizia_come_ply(const unsigned char *dati, std::size_t n);

// Faces of 1 or 2 corners are counted in facce_scartate. Throws ErroreFile
// naming the line (in a binary file's data, the byte) where the file goes
// wrong. A big ASCII file is read in blocks of lines on up to fili threads
// (0: as many as the machine has, up to a few), and its mesh is the same
// whatever their number; one whose items do not each have a line of their
// own, or that goes wrong, is read in one (in_blocchi, when given, says
// which).
Maglia leggi_ply(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili = 0,
                 bool *in_blocchi = nullptr);

}  // namespace lettore

#endif
