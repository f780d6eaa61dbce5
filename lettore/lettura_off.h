// OFF files, the whole family: [ST][C][N][4][n]OFF, ASCII or BINARY.
#ifndef LETTORE_LETTURA_OFF_H
#define LETTORE_LETTURA_OFF_H

#include <cstddef>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Whether the file's first word is an OFF keyword (alone, or glued to
// the counts as some collections write it).
bool inizia_come_off(const unsigned char *dati, std::size_t n);

// The file's points, normals when it has them, faces of 3 or more
// corners and their colours; faces of 1 or 2 corners are counted in
// facce_scartate, faces that name a colour-map index in facce_mappa.
// Throws ErroreFile naming the line (or, in a binary file, the byte)
// where the file goes wrong. A big text file is read in blocks of lines
// on up to fili threads (0: as many as the machine has, up to a few), and
// its mesh is the same whatever their number; one whose records do not
// each have a line of their own, or that goes wrong, is read in one
// (in_blocchi, when given, says which).
Maglia leggi_off(const unsigned char *dati, std::size_t n,
                 flusso::Avanzamento &avanzamento, unsigned fili = 0,
                 bool *in_blocchi = nullptr);

}  // namespace lettore

#endif
