// STL files, binary and ASCII: facets of the file's floats, welded into
// shared points as they are read, with their normals and, in a binary
// file, their colours.
#ifndef LETTORE_LETTURA_STL_H
#define LETTORE_LETTURA_STL_H

#include <cstddef>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// A binary file is told by its size, 84 bytes and 50 for each facet it
// counts, never by its first word: binary files often begin with solid
// too. Any other file must be ASCII: solids of facets, in any case and
// spacing. The facets' normals are the file's normals at their corners;
// a binary facet's colour, in either convention of its attribute word
// (with or without a COLOR= header), is its face's colour. Throws
// ErroreFile naming the line (in a binary file, the byte) where the file
// goes wrong. A big file is read in blocks on up to fili threads (0: as
// many as the machine has, up to a few), and its mesh is the same
// whatever their number.
Maglia leggi_stl(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili = 0);

}  // namespace lettore

#endif
