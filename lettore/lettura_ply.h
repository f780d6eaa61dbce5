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
// wrong.
Maglia leggi_ply(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento);

}  // namespace lettore

#endif
