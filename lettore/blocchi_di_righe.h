// The body of a text file that writes one record to a line (OFF's points
// and faces, an ASCII PLY's items), cut at line ends into blocks that are
// read each on a thread of its own, and the faces the blocks read taken
// in in their order: the mesh is the same whatever the number of blocks.
#ifndef LETTORE_BLOCCHI_DI_RIGHE_H
#define LETTORE_BLOCCHI_DI_RIGHE_H

#include <cstddef>
#include <vector>

#include "fili.h"
#include "lettura_propria.h"
#include "maglia.h"

namespace lettore {

// Bytes a block of a text file holds at the least, when it is read on
// threads: below it a thread costs more than it saves.
constexpr std::size_t MIN_BYTE_BLOCCO_RIGHE = 1 << 18;

// How many blocks to read a text of n bytes in, on fili threads (0: as
// many as the machine has, up to a few). Two gain nothing: the points come
// first, and the block of the faces, slower to read, is as long as the
// whole file read in one, for the room made first.
inline unsigned blocchi_per(std::size_t n, unsigned fili) {
  const unsigned b = fili_per(n, MIN_BYTE_BLOCCO_RIGHE, fili);
  return fili == 0 && fili_imposti == 0 && b < 3 ? 1 : b;
}

// Lines from a line's start (or the line end before it) to just after a
// line end, or to the file's end.
struct BloccoDiRighe {
  const char *inizio, *fine;
  // The lines in it that hold something, each a record when every record
  // has a line of its own; and how many such lines the blocks before it
  // hold, the number of its first record.
  std::size_t righe = 0, prima = 0;
};

// [inizio, fine) cut into at most fili blocks of about the same size,
// their lines not yet counted.
std::vector<BloccoDiRighe> tagli_di_righe(const char *inizio, const char *fine,
                                          unsigned fili);

// The lines of [p, fine) that hold something: a line of blanks holds
// nothing, nor, with commenti, one whose first word begins with '#'.
std::size_t righe_piene(const char *p, const char *fine, bool commenti);

// [inizio, fine) cut into at most fili blocks of about the same size,
// whose lines are counted each on a thread of its own while accanto() runs
// on one more: the room the blocks are to fill is made meanwhile.
template <typename Accanto>
std::vector<BloccoDiRighe> blocchi_di_righe(const char *inizio,
                                            const char *fine, unsigned fili,
                                            bool commenti, Accanto accanto) {
  std::vector<BloccoDiRighe> blocchi = tagli_di_righe(inizio, fine, fili);
  const std::size_t nb = blocchi.size();
  in_parallelo(nb + 1, [&](std::size_t i) {
    if (i == nb)
      accanto();
    else
      blocchi[i].righe =
          righe_piene(blocchi[i].inizio, blocchi[i].fine, commenti);
  });
  for (std::size_t i = 1; i < nb; ++i)
    blocchi[i].prima = blocchi[i - 1].prima + blocchi[i - 1].righe;
  return blocchi;
}

// The faces a block read, numbered from 0 in it (their corners name the
// whole file's points), those it left out or that name a colour map, and
// the colours of its faces.
struct FacceDiBlocco {
  Maglia m;
  ColoriLetti colori;
};

// The blocks' faces into m and c, in the blocks' order, in the room that
// m has made; false when together they have more corners than can be
// indexed.
bool prendi_facce(std::vector<FacceDiBlocco> &blocchi, Maglia &m,
                  ColoriLetti &c);

// leggi(i, facce) for every block i, each on a thread of its own, the
// faces then taken into m and c, which hold none yet; meanwhile room is
// made in m for facce_attese triangles, what most files hold, so that
// taking them in seldom makes more. leggi returns false when block i
// holds a record that is not alone on a line of its own; that, or an
// ErroreFile thrown by any block, makes it false, with m and c holding no
// face, for the file to be read in one, the reading whose words say
// where a file goes wrong.
template <typename Leggi>
bool leggi_blocchi(const std::vector<BloccoDiRighe> &blocchi,
                   std::size_t facce_attese, Leggi leggi, Maglia &m,
                   ColoriLetti &c) {
  const std::size_t nb = blocchi.size();
  std::vector<FacceDiBlocco> facce(nb);
  std::vector<char> letti(nb, 0);
  bool letto = true;
  try {
    in_parallelo(nb + 1, [&](std::size_t i) {
      if (i < nb) {
        letti[i] = leggi(i, facce[i]);
      } else {
        m.angoli.resize(3 * facce_attese);
        m.inizi.resize(facce_attese + 1);
      }
    });
  } catch (const ErroreFile &) {
    letto = false;
  }
  for (const char l : letti) letto = letto && l;
  if (letto && prendi_facce(facce, m, c)) return true;
  m.angoli.clear();
  m.inizi.assign(1, 0);
  return false;
}

}  // namespace lettore

#endif
