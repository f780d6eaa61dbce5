/*
 * Cuts a text into blocks at line ends, counts the lines in a block that hold something, and joins
 * the faces read from the blocks into one mesh. The joining first sums the blocks' sizes into
 * running offsets, so that each thread then writes a range of its own and needs no lock. It must
 * run after every block has been read.
 */
#include "blocchi_di_righe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scansione.h"

namespace lettore {

namespace {

constexpr std::uint64_t MAX_INDICI =
    std::numeric_limits<std::uint32_t>::max() / 2;

// Just after the first line end at or after da, or fine.
const char *dopo_la_riga(const char *da, const char *fine) {
  const void *a = std::memchr(da, '\n', std::size_t(fine - da));
  return a ? static_cast<const char *>(a) + 1 : fine;
}

}  // namespace

std::size_t righe_piene(const char *p, const char *fine, bool commenti) {
  std::size_t n = 0;
  while (p != fine) {
    while (p != fine && *p != '\n' && bianco(*p)) ++p;
    if (p != fine && *p != '\n' && !(commenti && *p == '#')) ++n;
    p = dopo_la_riga(p, fine);
  }
  return n;
}

std::vector<BloccoDiRighe> tagli_di_righe(const char *inizio, const char *fine,
                                          unsigned fili) {
  const std::size_t n = std::size_t(fine - inizio);
  std::vector<BloccoDiRighe> blocchi;
  const char *da = inizio;
  for (unsigned i = 1; i < fili; ++i) {
    // With 100 bytes and 4 blocks, the first cut is sought from byte 25; if that line ends at byte
    // 60 the cut falls at 61, and the search from 50 finds 61 again and is skipped.
    const char *a = dopo_la_riga(inizio + n * i / fili, fine);
    if (a <= da || a == fine) continue;
    blocchi.push_back({da, a, 0, 0});
    da = a;
  }
  // The last block takes whatever is left; an empty text gives one empty block.
  blocchi.push_back({da, fine, 0, 0});
  return blocchi;
}

bool prendi_facce(std::vector<FacceDiBlocco> &blocchi, Maglia &m,
                  ColoriLetti &c) {
  const std::size_t nb = blocchi.size();
  std::vector<std::size_t> angoli(nb + 1, 0), facce(nb + 1, 0);
  std::size_t scartate = 0, mappa = 0;
  bool colorate = false;
  for (std::size_t i = 0; i < nb; ++i) {
    const FacceDiBlocco &b = blocchi[i];
    angoli[i + 1] = angoli[i] + b.m.angoli.size();
    facce[i + 1] = facce[i] + b.m.nfacce();
    scartate += b.m.facce_scartate;
    mappa += b.m.facce_mappa;
    colorate = colorate || !b.colori.propria.empty();
  }
  // Checked before m is touched, and before the offsets are narrowed to 32 bits below.
  if (angoli[nb] > MAX_INDICI) return false;
  // Seldom more than the room made: faces of more corners than 3.
  m.angoli.resize(angoli[nb]);
  m.inizi.resize(facce[nb] + 1);
  m.facce_scartate = scartate;
  m.facce_mappa = mappa;
  // Once any face names a colour, every face has one or says it has none,
  // as the faces read in one would.
  if (colorate) {
    c.propria.assign(facce[nb], 0);
    c.facce.assign(3 * facce[nb], 0.0f);
  }
  in_parallelo(nb, [&](std::size_t i) {
    FacceDiBlocco &b = blocchi[i];
    std::copy(b.m.angoli.begin(), b.m.angoli.end(),
              m.angoli.begin() + std::ptrdiff_t(angoli[i]));
    // Blocks of 2 and 3 triangles give corner offsets 0, 6, 15, so the second block's first face
    // ends at 6 + 3 = 9, written in inizi[3]. No thread writes inizi[0].
    for (std::size_t f = 0; f < b.m.nfacce(); ++f)
      m.inizi[facce[i] + f + 1] =
          static_cast<std::uint32_t>(angoli[i] + b.m.inizi[f + 1]);
    // A block without colours copies nothing and leaves its faces the zeros set above.
    if (colorate) {
      std::copy(b.colori.propria.begin(), b.colori.propria.end(),
                c.propria.begin() + std::ptrdiff_t(facce[i]));
      std::copy(b.colori.facce.begin(), b.colori.facce.end(),
                c.facce.begin() + std::ptrdiff_t(3 * facce[i]));
    }
    // Gives back the block's memory as soon as it is copied.
    b = FacceDiBlocco();
  });
  return true;
}

}  // namespace lettore
