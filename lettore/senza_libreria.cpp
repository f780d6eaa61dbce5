// What the reader of the formats of its own has in place of the library,
// which its sibling LETTORE_LIBRERIA is linked with: it starts without
// loading it, and hands every other format to that one.
#include "lettura.h"

namespace lettore {

bool legge_ogni_formato() {
  return false;
}

Maglia leggi_libreria(const unsigned char *, std::size_t, const char *, int,
                      flusso::Avanzamento &) {
  throw ErroreFile(std::string("internal error: the library's formats are "
                               "read by ") +
                   LETTORE_LIBRERIA);
}

void fine_liberazione() {}

}  // namespace lettore
