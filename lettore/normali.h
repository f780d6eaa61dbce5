// The file's own normals, believed only where they agree with the faces
// they are given for: a normal that points away from its face is not the
// file's surface, and a file whose normals mostly do not fit its faces is
// shaded as if it gave none.
#ifndef LETTORE_NORMALI_H
#define LETTORE_NORMALI_H

#include <cstddef>

#include "geometria.h"
#include "maglia.h"

namespace lettore {

// How a normal the file gives stands to a face whose own normal, by its
// winding in the file, is faccia: DIRITTA within 90 degrees of it,
// ROVESCIA more than 90 degrees from it, neither at right angles to it
// (which says nothing of the side the face shows). A file whose faces
// all run the other way round their normals (a writer's convention, as
// some STL files have it) is as right as one whose faces agree: which
// of the two a file means, most of its normals say.
constexpr unsigned char DIRITTA = 1, ROVESCIA = 2;
inline unsigned char verso(V3 normale, V3 faccia) {
  const double d = scalare(normale, faccia);
  return d > 0 ? DIRITTA : d < 0 ? ROVESCIA : 0;
}

// The file's normals as they are checked, for the verdict on all of them
// and the line that reports it.
class ContoNormali {
 public:
  // One of the file's unit normals, with the senses (DIRITTA, ROVESCIA)
  // in which it fits the faces it is given for.
  void conta(V3 n, unsigned char versi);
  // The sense the file means: the one in which more of its normals fit.
  unsigned char senso() const;
  // How many of the file's normals do not fit in that sense.
  std::size_t sbagliate() const;
  // Whether any of the file's normals is to be kept: not when most of
  // them are wrong, nor when they are all one direction and some of
  // them wrong (a writer's constant, right only by chance).
  bool credibili() const;
  // A line on stderr, which the viewer shows under --verbose, when any
  // of the file's normals (named by cosa, "point normals") is left out.
  void riferisci(const char *cosa) const;

 private:
  std::size_t date_ = 0, diritte_ = 0, rovesce_ = 0;
  bool uguali_ = true;
  V3 prima_{0, 0, 0};
};

// The file's point normals of m, one for each of its points as read (not
// welded yet), checked against the faces around each point: one that
// fits none of them in the file's sense (points more than 90 degrees from
// every one of them, where the faces agree with the normals) is dropped,
// for the surface's own to replace; all of them when they are not
// credibili. Points that no face names, and normals of no length, are
// not counted.
void verifica_normali(Maglia &m);

}  // namespace lettore

#endif
