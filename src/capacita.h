// The capacities of the polyhedron store, fixed at compile time.
//
// Whoever declares a polyhedron keeps within them. The builders assert
// their slot, index and count against them in a build without NDEBUG, such
// as the sanitizer build; no other operation checks them, and a release
// build checks nothing.
#ifndef CAPACITA_H
#define CAPACITA_H

constexpr int MAX_POLIEDRI = 4;  // slots of ElencoPoliedri
constexpr int MAX_PUNTI = 3000;  // points of one slot
constexpr int MAX_FACCE = 4000;  // faces of one slot
constexpr int MAX_VERTICI = 10;  // vertex indices of one face

#endif
