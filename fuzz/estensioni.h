// The file formats the reader's fuzzing picks from: the first byte of an
// input names one of them, the rest is the file.
#ifndef ESTENSIONI_H
#define ESTENSIONI_H

#include <cstddef>

namespace fuzz {

constexpr const char *ESTENSIONI[] = {"off", "obj", "ply", "stl",
                                      "3ds", "ase", "lwo", "md5mesh",
                                      "raw", "smd", "x",   "xml"};
constexpr std::size_t NUMERO_ESTENSIONI =
    sizeof ESTENSIONI / sizeof ESTENSIONI[0];

// Any byte names a format, so that no mutation of it is wasted.
inline const char *estensione_di(unsigned char byte) {
  return ESTENSIONI[byte % NUMERO_ESTENSIONI];
}

}  // namespace fuzz

#endif
