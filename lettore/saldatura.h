// Identical positions become one point, before anything is counted.
#ifndef LETTORE_SALDATURA_H
#define LETTORE_SALDATURA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometria.h"
#include "maglia.h"
#include "normali.h"

namespace lettore {

// Scales the positions by a power of two so that the largest magnitude is
// below 1 (exact, and nothing later can overflow), welds identical
// positions and renumbers the corners. The file's normals, normalised,
// are kept as the distinct directions at each welded point (normali and
// normali_di); broken ones (of no length, or not finite) are dropped.
// The file's point colours go with their points: a welded point whose raw
// points differ in colour keeps each of them, for the corners that named
// it (colori_angoli). A mesh the reader has welded already (saldata) is
// only scaled.
void salda(Maglia &m);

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

// A file's normal as a unit direction, false for a broken one (not finite
// or of no length), which is no normal: the surface's own replaces it.
bool normale_unitaria(double x, double y, double z, V3 &n);

}  // namespace lettore

#endif
