// From what the file holds to what the store takes.
#ifndef LETTORE_ADATTAMENTO_H
#define LETTORE_ADATTAMENTO_H

#include "invio.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Welds, sorts out the faces, simplifies what is too big, turns the faces
// inward, splits the points at the creases (simplifying further where the
// split would pass the stream's points) and normalises. Every surface is
// sent smooth: its normals show its flat faces and sharp edges. Throws
// ErroreFile.
Superficie adatta(Maglia m, flusso::Avanzamento &avanzamento);

}  // namespace lettore

#endif
