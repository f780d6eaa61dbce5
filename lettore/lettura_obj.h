// OBJ files and the material libraries they name: points with or without
// a colour, normals, faces of any number of corners in every form of
// index, objects and groups, and each face's material colour.
#ifndef LETTORE_LETTURA_OBJ_H
#define LETTORE_LETTURA_OBJ_H

#include <cstddef>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// The file's points, the normals its faces name (a point named with two
// normals becomes two points, which the weld joins again with both
// directions), its faces of 3 or more corners, and their colours: the
// mean of their points' colours where every point has one, else the Kd
// of their material (none for faces before the first usemtl). Libraries
// are opened beneath the folder open on cartella (-1: none is); those not
// opened are said on stderr, and their materials colour nothing. Points
// and lines (p, l, and faces of 1 or 2 corners) are counted in
// facce_scartate. Throws ErroreFile naming the line where the file goes
// wrong. A big file is read in blocks on up to fili threads (0: as many
// as the machine has, up to a few), and its mesh is the same whatever
// their number; one that goes wrong, or whose faces name points read
// after them, is read again in one (in_blocchi, when given, says which).
Maglia leggi_obj(const unsigned char *dati, std::size_t n, int cartella,
                 flusso::Avanzamento &avanzamento, unsigned fili = 0,
                 bool *in_blocchi = nullptr);

}  // namespace lettore

#endif
