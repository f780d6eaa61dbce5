// Identical positions become one point, before anything is counted.
#ifndef LETTORE_SALDATURA_H
#define LETTORE_SALDATURA_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "fili.h"
#include "geometria.h"
#include "maglia.h"
#include "normali.h"

namespace lettore {

// Brings every coordinate of m below 1 in size by a power of two, which is
// exact: what is computed from the points after (sides, radius, hashes)
// is then free of overflow, however far out the file's points lie. Throws
// ErroreFile when every coordinate is 0.
void riduci_scala(Maglia &m);

// Scales the positions by a power of two so that the largest magnitude is
// below 1 (exact, and nothing later can overflow), welds identical
// positions and renumbers the corners. The file's normals, normalised,
// are kept as the distinct directions at each welded point (normali and
// normali_di); broken ones (of no length, or not finite) are dropped.
// The file's point colours go with their points: a welded point whose raw
// points differ in colour keeps each of them, for the corners that named
// it (colori_angoli). A mesh the reader has welded already (saldata) is
// only scaled. Where saldatura is given, it takes the weld: the welded
// point of each raw one (nothing when none moved).
void salda(Maglia &m, std::vector<unsigned> *saldatura = nullptr);

// The weld of positions, three doubles a point, as salda welds them: in
// mappa each point's welded number, the points numbered in the order first
// met and equal when their bytes are; in originali the first point of each
// welded one. Returns how many there are. Made on threads, with the same
// outcome whatever their number.
std::size_t mappa_saldatura(const std::vector<double> &posizioni,
                            std::vector<unsigned> &mappa,
                            std::vector<std::uint32_t> &originali);

// The distinct float positions of a run of corners, numbered in the
// order first met: each position is hashed once, and -0 is 0's position.
class PuntiFloat {
 public:
  // Room for about angoli corners (0: unknown); it grows past.
  explicit PuntiFloat(std::size_t angoli);

  // The point of a corner at xyz, which is finite; nuovo when it is met
  // for the first time.
  std::uint32_t punto(const float *xyz, bool &nuovo);
  std::size_t punti() const { return chiavi_.size() / 3; }
  const float *posizione(std::size_t p) const { return &chiavi_[3 * p]; }

 private:
  void cresci();
  std::uint32_t &posto(const float *xyz, std::uint32_t h);

  std::vector<float> chiavi_;           // x, y, z of each point
  std::vector<std::uint32_t> tabella_;  // point, or VUOTO
  std::size_t maschera_;
  // The point last met at each of a few places, by other bits of the
  // hash: a file's facets come in strips, and most corners are a point
  // met a strip before, found here without the table's cache miss.
  std::vector<std::uint32_t> recenti_;
};

// The weld of a format whose corners are the file's float positions one
// by one (STL's triangle soup), done as the corners are read, with the
// corner renumbered at once. What it leaves in m is what salda would make
// of the same corners given one point each, in the same order: the points
// in the order first met, -0 and 0 one position, and the distinct
// directions at each point. Blocks of corners may be welded on their own
// beside it and taken in, in their order, with the same outcome.
class SaldaturaFloat {
 public:
  // Room for a mesh of about angoli corners (0: unknown); it grows past.
  SaldaturaFloat(Maglia &m, std::size_t angoli);

  // The point of a corner at xyz, which is finite.
  std::uint32_t punto(const float *xyz);
  // The normal the file gives the face of the points at punti (n of
  // them, STL's facet normal), normalised as normale_unitaria makes it: a
  // direction of each of them unless one within a degree is, kept by
  // chiudi where it fits the face's own in the file's sense. One at right
  // angles to its face, or of a face of no area, says nothing and is
  // none.
  void normale_faccia(const std::uint32_t *punti, std::size_t n, V3 u);
  // The points of the next block, welded on its own: mappa[i] is the
  // point of the block's point i. The block's corners, and their normals,
  // then come in their order as their points here.
  void unisci(const PuntiFloat &blocco, std::vector<std::uint32_t> &mappa);
  // The points into m as doubles, m marked as welded; of the file's
  // normals those that fit their faces in the file's sense, none when they
  // are not credible, with a line on stderr when any is left out.
  void chiudi();

  std::size_t punti() const { return punti_.punti(); }

 private:
  Maglia &m_;
  PuntiFloat punti_;
  // The directions at each point as a chain: its first, then each next.
  std::vector<std::uint32_t> prima_normale_, seguente_;
  // Of each direction, the senses (DIRITTA, ROVESCIA) of the faces that
  // gave it.
  std::vector<unsigned char> versi_;
  ContoNormali conto_;

  void normale(std::uint32_t p, V3 n, unsigned char versi);
};

// The points of blocks of corners, each welded on its own, taken into
// one weld on up to fili threads: mappe[b][i] is the point of block b's
// point i, in the order first met over the blocks in their order, as
// SaldaturaFloat::unisci numbers them block after block. The points go
// into posizioni as doubles; their count is returned.
std::size_t unisci_blocchi(const std::vector<const PuntiFloat *> &blocchi,
                           unsigned fili,
                           std::vector<std::vector<std::uint32_t>> &mappe,
                           std::vector<double> &posizioni);

// The file's normals of the faces, as SaldaturaFloat::normale_faccia
// takes them face after face and chiudi keeps them: normale(f, n) gives
// face f's, normalised as normale_unitaria makes it, false for none; the
// count of them, for the line that reports them, is returned. The points
// are numbered in the order first met, as the weld numbers them: the
// faces are split into blocks on up to fili threads, and each block takes
// the corners at the points it met first, which no block before it
// names; the few corners at points met before it are taken afterwards,
// in their order.
template <typename Normale>
ContoNormali normali_in_parallelo(Maglia &m, std::size_t punti, unsigned fili,
                                  Normale normale);

// A file's normal as a unit direction, false for a broken one (not finite
// or of no length), which is no normal: the surface's own replaces it.
bool normale_unitaria(double x, double y, double z, V3 &n);

// Two file normals at one position closer than this (its cosine) are
// one direction.
extern const double COS_STESSA_NORMALE;

// The directions met at the points: the first in the point's own place,
// every next one in a chain kept on the thread that made it. A link
// holds its thread above 32 bits, and its place there plus one below; 0
// ends a chain. Each direction keeps the corner that made it and the
// senses of the faces that gave it.
class CateneNormali {
 public:
  CateneNormali(std::size_t punti, unsigned fili)
      : prime_(new Nodo[punti]), nodi_(fili) {}
  void vuota(std::size_t p) { prime_[p].seguente = VUOTA; }
  // Whether n, given by a face in the senses versi, is a new direction at
  // p, kept if so as made by corner c, by thread t.
  bool prendi(unsigned t, std::uint32_t p, V3 n, unsigned char versi,
              std::uint32_t c) {
    Nodo &prima = prime_[p];
    if (prima.seguente == VUOTA) {
      prima = {n, 0, c, versi};
      return true;
    }
    std::uint64_t ultimo = 0;
    for (Nodo *k = &prima;; k = &nodo(k->seguente)) {
      if (scalare(n, k->n) >= COS_STESSA_NORMALE) {
        k->versi |= versi;
        return false;
      }
      if (k->seguente == 0) break;
      ultimo = k->seguente;
    }
    std::vector<Nodo> &nodi = nodi_[t].v;
    const std::uint64_t nuovo = std::uint64_t(t) << 32 | (nodi.size() + 1);
    nodi.push_back({n, 0, c, versi});
    (ultimo == 0 ? prima.seguente : nodo(ultimo).seguente) = nuovo;
    return true;
  }
  // The senses of the direction at p that corner c made.
  unsigned char versi(std::uint32_t p, std::uint32_t c) {
    for (Nodo *k = &prime_[p];; k = &nodo(k->seguente))
      if (k->angolo == c || k->seguente == 0) return k->versi;
  }

 private:
  static constexpr std::uint64_t VUOTA = ~std::uint64_t(0);
  struct Nodo {
    V3 n;
    std::uint64_t seguente;
    std::uint32_t angolo;
    unsigned char versi;
  };
  // Each thread's nodes on cache lines of their own, so that one thread
  // growing them does not stall the others.
  struct alignas(64) Nodi {
    std::vector<Nodo> v;
  };
  Nodo &nodo(std::uint64_t k) {
    return nodi_[k >> 32].v[(k & 0xFFFFFFFFu) - 1];
  }
  std::unique_ptr<Nodo[]> prime_;
  std::vector<Nodi> nodi_;
};

template <typename Normale>
ContoNormali normali_in_parallelo(Maglia &m, std::size_t punti, unsigned fili,
                                  Normale normale) {
  const std::size_t facce = m.nfacce();
  auto faccia_da = [&](std::size_t t) { return facce * t / fili; };
  // Face f's normal and the senses in which it fits the face, false when
  // it says nothing: none, or a face of no area.
  auto data = [&](std::size_t f, V3 &n, unsigned char &v) {
    if (!normale(f, n)) return false;
    const V3 faccia = normale_newell(m, m.faccia(f), m.nangoli(f));
    if (!(lunghezza(faccia) > 0)) return false;
    v = verso(n, faccia);
    return true;
  };
  // Every block counts its normals against the file's first one.
  std::vector<ContoNormali> conti(fili);
  for (std::size_t f = 0; f < facce; ++f) {
    V3 n;
    unsigned char v;
    if (!data(f, n, v)) continue;
    for (ContoNormali &c : conti) c.a_partire_da(n);
    break;
  }
  // Block t met first the points from proprio[t] to proprio[t + 1] - 1.
  std::vector<std::size_t> proprio(fili + 1, 0);
  in_parallelo(fili, [&](std::size_t t) {
    std::size_t oltre = 0;
    for (std::uint32_t c = m.inizi[faccia_da(t)]; c < m.inizi[faccia_da(t + 1)];
         ++c)
      oltre = std::max(oltre, std::size_t(m.angoli[c]) + 1);
    proprio[t + 1] = oltre;
  });
  for (unsigned t = 0; t < fili; ++t)
    proprio[t + 1] = std::max(proprio[t + 1], proprio[t]);
  CateneNormali catene(punti, fili + 1);
  std::unique_ptr<unsigned char[]> nuove(new unsigned char[m.angoli.size()]);
  // The corners at points met before the block, their faces and senses.
  struct Rinviato {
    std::uint32_t angolo, faccia;
    unsigned char versi;
  };
  struct alignas(64) Rinviati {
    std::vector<Rinviato> v;
  };
  std::vector<Rinviati> rinviati(fili);
  in_parallelo(fili, [&](std::size_t t) {
    for (std::size_t p = proprio[t]; p < proprio[t + 1]; ++p) catene.vuota(p);
    for (std::size_t f = faccia_da(t); f < faccia_da(t + 1); ++f) {
      V3 n{0, 0, 0};
      unsigned char v = 0;
      const bool detta = data(f, n, v);
      if (detta) conti[t].conta(n, v);
      for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
        const std::uint32_t p = m.angoli[c];
        nuove[c] = 0;
        if (!detta || !v) continue;
        if (p < proprio[t])
          rinviati[t].v.push_back({c, static_cast<std::uint32_t>(f), v});
        else
          nuove[c] = catene.prendi(unsigned(t), p, n, v, c);
      }
    }
  });
  for (const Rinviati &r : rinviati)
    for (const Rinviato &d : r.v) {
      V3 n{0, 0, 0};
      normale(d.faccia, n);
      nuove[d.angolo] =
          catene.prendi(fili, m.angoli[d.angolo], n, d.versi, d.angolo);
    }
  ContoNormali conto = conti[0];
  for (unsigned t = 1; t < fili; ++t) conto.aggiungi(conti[t]);
  // The directions kept, those that fit their faces in the file's sense,
  // numbered in the corners' order: counted block by block, then written.
  const unsigned char senso = conto.senso();
  const bool credibili = conto.credibili();
  std::vector<std::size_t> base(fili + 1, 0);
  in_parallelo(fili, [&](std::size_t t) {
    std::size_t n = 0;
    for (std::uint32_t c = m.inizi[faccia_da(t)]; c < m.inizi[faccia_da(t + 1)];
         ++c) {
      nuove[c] =
          nuove[c] && credibili && (catene.versi(m.angoli[c], c) & senso);
      n += nuove[c];
    }
    base[t + 1] = n;
  });
  for (unsigned t = 0; t < fili; ++t) base[t + 1] += base[t];
  dimensiona(m.normali, 3 * base[fili]);
  dimensiona(m.normali_di, base[fili]);
  in_parallelo(fili, [&](std::size_t t) {
    std::size_t k = base[t];
    for (std::size_t f = faccia_da(t); f < faccia_da(t + 1); ++f) {
      V3 n{0, 0, 0};
      bool calcolata = false;
      for (std::uint32_t c = m.inizi[f]; c < m.inizi[f + 1]; ++c) {
        if (!nuove[c]) continue;
        if (!calcolata) normale(f, n);
        calcolata = true;
        m.normali[3 * k] = n.x;
        m.normali[3 * k + 1] = n.y;
        m.normali[3 * k + 2] = n.z;
        m.normali_di[k++] = m.angoli[c];
      }
    }
  });
  return conto;
}

}  // namespace lettore

#endif
