// The reader's whole path for the formats it reads itself: the input is
// the file, named with the extension FORMATO, checked as prova_lettore.h
// says. One target a format, so that each reader gets every execution.
// The readers that read a big file in blocks on threads read each input
// in blocks too, small as it is, and must make of it what they make
// reading it in one: the same mesh to the bit, or the same words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lettura_obj.h"
#include "lettura_off.h"
#include "lettura_ply.h"
#include "lettura_stl.h"
#include "maglia.h"
#include "prova_lettore.h"

namespace {

const flusso::Uscita NESSUNA = [](const unsigned char *, std::size_t) {};

// The mesh of the input read on fili threads, or the words of its error.
std::string letta(const std::uint8_t *dati, std::size_t n, unsigned fili,
                  lettore::Maglia &m) {
  flusso::Avanzamento avanzamento(NESSUNA);
  try {
    if (std::strcmp(FORMATO, "stl") == 0)
      m = lettore::leggi_stl(dati, n, avanzamento, fili);
    else if (std::strcmp(FORMATO, "obj") == 0)
      m = lettore::leggi_obj(dati, n, -1, avanzamento, fili);
    else if (std::strcmp(FORMATO, "off") == 0)
      m = lettore::leggi_off(dati, n, avanzamento, fili);
    else
      m = lettore::leggi_ply(dati, n, avanzamento, fili);
  } catch (const lettore::ErroreFile &e) {
    return e.testo;
  }
  return {};
}

template <typename T>
bool uguali(const std::vector<T> &a, const std::vector<T> &b) {
  return a.size() == b.size() &&
         (a.empty() ||
          std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool stessa(const lettore::Maglia &a, const lettore::Maglia &b) {
  return uguali(a.posizioni, b.posizioni) && uguali(a.normali, b.normali) &&
         uguali(a.normali_di, b.normali_di) && uguali(a.inizi, b.inizi) &&
         uguali(a.angoli, b.angoli) && uguali(a.colori, b.colori) &&
         uguali(a.colori_punti, b.colori_punti) &&
         uguali(a.segmenti, b.segmenti) && uguali(a.uv, b.uv) &&
         a.facce_scartate == b.facce_scartate &&
         a.facce_mappa == b.facce_mappa && a.saldata == b.saldata;
}

void in_blocchi(const std::uint8_t *dati, std::size_t n) {
  lettore::Maglia uno, tre;
  const std::string e1 = letta(dati, n, 1, uno), e3 = letta(dati, n, 3, tre);
  if (e1 == e3 && (!e1.empty() || stessa(uno, tre))) return;
  std::fprintf(stderr,
               ".%s read on 3 threads is not what it is on 1: %s / %s\n",
               FORMATO, e1.c_str(), e3.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n) {
  fuzz::prova_lettore(dati, n, FORMATO);
  in_blocchi(dati, n);
  return 0;
}
