// The reader's whole path for the formats it reads itself: the input is
// the file, named with the extension FORMATO, checked as prova_lettore.h
// says. One target a format, so that each reader gets every execution.
#include <cstddef>
#include <cstdint>

#include "prova_lettore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  fuzz::prova_lettore(dati, n, FORMATO);
  return 0;
}
