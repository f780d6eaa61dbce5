// How the reader drives its libraries: Assimp's flags and settings, and
// the targets of the simplification chain. The benchmark that times the
// same library calls alone takes them from here too.
#ifndef LETTORE_PARAMETRI_H
#define LETTORE_PARAMETRI_H

#include <assimp/config.h>

#include <assimp/Importer.hpp>
#include <cstddef>

namespace lettore {

// No post-processing: Assimp's welding and triangulation are slow on big
// files and would split the faces the builders take as they are.
constexpr unsigned FLAG_LETTURA = 0;

inline void prepara_importatore(Assimp::Importer &importatore) {
  // Skeleton-only files must not turn into a surface of bones.
  importatore.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
}

// Above this many triangles a coarse pass comes first, down to some tens
// of thousands, where the quadric pass is quick.
constexpr std::size_t SOGLIA_GROSSOLANA = 100000;
constexpr std::size_t BERSAGLIO_GROSSOLANO = 25000;
// The share of the error budget the coarse pass may take. Asked to keep
// within it from the start, it stops at hundreds of thousands of faces
// (its grid coarsens in big steps), so it is first let go to its target
// and held back only when that costs more.
constexpr float ERRORE_GROSSOLANO = 0.005f;
// What the quadric pass may move the surface, relative to its size.
constexpr float ERRORE_MASSIMO = 0.01f;
constexpr int MAX_TENTATIVI = 12;

// The coarser level of the surface as drawn: past this many triangles
// (twice the level's) the coarse pass brings it down to this many first,
// where the quadric pass, which keeps the seams where normals and colours
// change, is quick: on 10M triangles it would take seconds and a
// gigabyte, and the level is made before the whole surface is sent.
constexpr std::size_t SOGLIA_GROSSOLANA_DISEGNATA = 200000;

}  // namespace lettore

#endif
