// The surface as it is drawn: the file's own faces, every one of them,
// and a coarser level of them for the viewer to draw while it moves.
#ifndef LETTORE_INTERA_H
#define LETTORE_INTERA_H

#include <cstdint>
#include <future>
#include <memory>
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

// The same in two halves: what needs only the file's surface, and then
// its points put in the proxy's frame once that is known.
struct InteraDivisa {
  Maglia m;  // split at its creases, in the file's frame; its faces let go
  Intera w;  // all of the whole surface but its points
  // m holds points or lines alone, as read: nothing is split, and w is
  // made from m once the frame is known.
  bool senza_facce = false;
};
InteraDivisa dividi_intera(Maglia m);
// The same with m's sides gathered already (raccogli_lati).
InteraDivisa dividi_intera(Maglia m, LatiRaccolti lati);
Intera intera_in_cornice(InteraDivisa d, const Cornice &cornice);

// dividi_intera on a copy of *file, on a thread of its own: the proxy is
// made from file meanwhile, and the two only read it. Memory that runs
// out on that thread ends its work alone (std::bad_alloc through the
// future), never the reading. No future (not valid) when no thread can
// be had, or when the reader's address space would not hold the two at
// once.
std::future<InteraDivisa> dividi_a_parte(std::shared_ptr<const Maglia> file);

// Whether the reader's address space leaves room for work on m beside its
// proxy: a few times m's own bytes.
bool entra_a_parte(const Maglia &m);

// Whether invia_disegnata has sent the whole surface: what fails after it
// leaves out the coarser level alone.
bool intera_inviata();

// Whether this thread makes the surface as drawn beside the proxy: one
// whose memory runs out throws, where any other ends the reading.
bool nel_filo_disegnata();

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

// The whole surface of d on the stream, after the proxy in the frame of
// cornice, and then its coarser level, when there is one. What cannot go
// is left out, with a line on stderr: the proxy is sent already.
void invia_disegnata(const flusso::Uscita &uscita, InteraDivisa d,
                     const Cornice &cornice);

}  // namespace lettore

#endif
