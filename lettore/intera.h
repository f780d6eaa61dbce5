// The surface as it is drawn: the file's own faces, every one of them,
// and a coarser level of them for the viewer to draw while it moves.
#ifndef LETTORE_INTERA_H
#define LETTORE_INTERA_H

#include <cstdint>
#include <vector>

#include "finitura.h"
#include "flusso.h"
#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// The arrays of a RECORD_INTERA or RECORD_GROSSOLANA record, as
// flusso::TestataIntera lays them out.
struct Intera {
  flusso::TestataIntera testata{};
  std::vector<float> posizioni, normali, colori;
  std::vector<std::uint32_t> triangoli, spigoli;
  // Of each point when the surface is coloured: 1 where it has no colour
  // (its faces take the slot's).
  std::vector<unsigned char> senza_colore;
  // Its colours are the file's faces' own, each flat across its face: a
  // triangle of a coarser level takes one of them, never a blend.
  bool colori_delle_facce = false;
  // Where the faces show the file's images: u, v of each point, and of
  // each point the number of the image it shows and 1, or 0 where it
  // shows none; the images themselves (and where their texels are) in
  // the whole surface alone.
  std::vector<float> uv;
  std::vector<unsigned char> tessuto;
  std::vector<Immagine> immagini;
  std::vector<const unsigned char *> texel;
};

// The whole surface of the file's surface m (welded, its faces sorted
// out), in the frame of cornice: wound inward as the proxy is, split at
// its creases and where its colour or texture coordinates change, every
// face cut into triangles (a fan for a face kept whole, the ear
// clipping's triangles for a face cut) and every face's own outline its
// edges; the triangles and edges of faces without colour first, those of
// faces that show an image last. Its head says SEGNO_APERTA when some
// side of the welded faces runs along no other face.
Intera intera_di(Maglia m, const Cornice &cornice);

// The coarser level of w: at most flusso::MAX_TRIANGOLI_GROSSOLANA of its
// triangles, simplified from them, on its own points, which keep their
// normals, colours and texture coordinates; its edges the sides of its
// triangles. Where w's colours are its faces', each triangle is of one
// colour, one of its corners': a corner of another colour gets a point of
// its own. None (no
// triangles) when w has no more triangles than that, or when it cannot be
// brought within.
Intera grossolana_di(const Intera &w);

// Whether every coordinate of w is one the viewer takes: a surface far
// bigger than its proxy (one whose far pieces the simplifier left out)
// may have coordinates past flusso::MAX_COORDINATA in the proxy's frame.
bool entro_i_limiti(const Intera &w);

// The coarser level, when there is one, and the whole surface of m on the
// stream, after the proxy in the frame of cornice. What cannot go is left
// out, with a line on stderr: the proxy is sent already.
void invia_disegnata(const flusso::Uscita &uscita, Maglia m,
                     const Cornice &cornice);

}  // namespace lettore

#endif
