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

// Whether a normal the file gives can be that of a face whose own normal,
// by its winding in the file, is faccia: within 90 degrees of it. One at
// right angles to it says nothing of which side the face shows.
inline bool concorde(V3 normale, V3 faccia) {
  return scalare(normale, faccia) > 0;
}

// The file's normals as they are checked, for the verdict on all of them
// and the line that reports it.
class ContoNormali {
 public:
  // One of the file's unit normals, and whether it agrees with its faces.
  void conta(V3 n, bool giusta);
  // Whether any of the file's normals is to be kept: not when most of
  // them are wrong, nor when they are all one direction and some of
  // them wrong (a writer's constant, right only by chance).
  bool credibili() const;
  // A line on stderr, which the viewer shows under --verbose, when any
  // of the file's normals (named by cosa, "point normals") is left out.
  void riferisci(const char *cosa) const;

  std::size_t date() const { return date_; }
  std::size_t sbagliate() const { return sbagliate_; }

 private:
  std::size_t date_ = 0, sbagliate_ = 0;
  bool uguali_ = true;
  V3 prima_{0, 0, 0};
};

// The file's point normals of m, one for each of its points as read (not
// welded yet), checked against the faces around each point: one that
// points more than 90 degrees from every one of them is dropped, for the
// surface's own to replace; all of them when they are not credibili.
// Points that no face names, and normals of no length, are not counted.
void verifica_normali(Maglia &m);

}  // namespace lettore

#endif
