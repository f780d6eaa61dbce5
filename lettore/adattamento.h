// From what the file holds to what the store takes, and to what is drawn.
#ifndef LETTORE_ADATTAMENTO_H
#define LETTORE_ADATTAMENTO_H

#include <future>

#include "finitura.h"
#include "intera.h"
#include "invio.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// What the reader sends: the store's proxy and, beside it, the file's own
// surface that the surface as drawn is made of.
struct Adattata {
  Superficie superficie;  // the proxy, as it goes on the pipe
  // The file's surface, welded, its faces sorted out and its unused
  // points dropped, in the file's place and size: as a mesh where it fits
  // the store, else split for drawing already (in divisa), on a thread
  // begun while its proxy was simplified.
  Maglia file;
  std::future<InteraDivisa> divisa;
  Cornice cornice;  // the proxy's centre and scale
};

// Welds and sorts out the faces. The proxy is the surface itself where it
// fits the store, split at its creases unless the split would pass the
// stream's points (then smooth); a surface that does not fit is
// simplified, split at its creases (simplifying further where the split
// would pass the stream's points) and normalised; either way turned
// inward. The proxy is always sent smooth: its normals show its flat
// faces and sharp edges. It carries no image: it is drawn only until the
// whole surface arrives, and its faces show their material's colour
// meanwhile. Throws ErroreFile.
Adattata adatta(Maglia m, flusso::Avanzamento &avanzamento);

}  // namespace lettore

#endif
