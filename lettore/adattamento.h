// From what the file holds to what the store takes.
#ifndef LETTORE_ADATTAMENTO_H
#define LETTORE_ADATTAMENTO_H

#include "invio.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Welds, sorts out the faces, simplifies what is too big, turns the faces
// inward, chooses smooth or flat and normalises. Throws ErroreFile.
Superficie adatta(Maglia m, flusso::Avanzamento &avanzamento);

}  // namespace lettore

#endif
