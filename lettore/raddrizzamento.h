// The file's up: the axis of the file that stands upright in the viewer,
// whose up is y. STL, 3MF and AMF are written with z up, as the programs
// that make them hold; every other format keeps y up.
#ifndef LETTORE_RADDRIZZAMENTO_H
#define LETTORE_RADDRIZZAMENTO_H

#include "lettura_propria.h"
#include "maglia.h"

namespace lettore {

// The axes in the order of flusso::NOMI_ASSI; ALTO_DEL_FORMATO leaves the
// choice to the file's format.
enum Alto : int {
  ALTO_DEL_FORMATO = -1,
  ALTO_PIU_X,
  ALTO_MENO_X,
  ALTO_PIU_Y,
  ALTO_MENO_Y,
  ALTO_PIU_Z,
  ALTO_MENO_Z
};

// The up of a file read as formato, its name's extension estensione (null
// for none), when the user named none (chiesto ALTO_DEL_FORMATO);
// otherwise chiesto.
Alto alto_del_file(Alto chiesto, Formato formato, const char *estensione);

// Turns the points and normals of m so that the axis alto points along
// +y: a turn, never a mirror, so that every face keeps its sense of
// inside. A file with z up is turned about x, its front (-y) towards the
// viewer (+z).
void raddrizza(Maglia &m, Alto alto);

}  // namespace lettore

#endif
