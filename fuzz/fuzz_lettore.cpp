// The reader's whole path: the first byte names a format, the rest is the
// file, checked as prova_lettore.h says.
#include <cstddef>
#include <cstdint>

#include "estensioni.h"
#include "prova_lettore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  if (n == 0) return 0;
  fuzz::prova_lettore(dati + 1, n - 1, fuzz::estensione_di(dati[0]));
  return 0;
}
