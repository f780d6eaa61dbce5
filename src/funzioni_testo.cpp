// The printable rule for text from outside the program.
#include "funzioni_testo.h"

#include <cstring>

namespace {

const char PUNTINI[] = "...";
constexpr std::size_t LUNGHEZZA_PUNTINI = sizeof PUNTINI - 1;
const char SOSTITUTO = '?';

bool continuazione(unsigned char c) {
  return (c & 0xc0) == 0x80;
}

// The length of the valid UTF-8 character at s (n bytes left), or 0 when
// s starts no valid character: a stray or missing continuation byte, an
// overlong form, a surrogate or a code point beyond U+10FFFF.
std::size_t carattere_utf8(const unsigned char *s, std::size_t n,
                           unsigned &codice) {
  const unsigned char c = s[0];
  std::size_t lunghezza;
  unsigned minimo;
  if (c < 0x80) {
    codice = c;
    return 1;
  } else if ((c & 0xe0) == 0xc0) {
    lunghezza = 2, minimo = 0x80, codice = c & 0x1fu;
  } else if ((c & 0xf0) == 0xe0) {
    lunghezza = 3, minimo = 0x800, codice = c & 0x0fu;
  } else if ((c & 0xf8) == 0xf0) {
    lunghezza = 4, minimo = 0x10000, codice = c & 0x07u;
  } else {
    return 0;
  }
  if (lunghezza > n) return 0;
  for (std::size_t k = 1; k < lunghezza; k++) {
    if (!continuazione(s[k])) return 0;
    codice = (codice << 6) | (s[k] & 0x3fu);
  }
  if (codice < minimo || codice > 0x10ffff ||
      (codice >= 0xd800 && codice <= 0xdfff))
    return 0;
  return lunghezza;
}

// One character of the text as the line shows it: how many bytes of the
// text it takes, and how many of the line (1 for its stand-in).
struct Carattere {
  std::size_t preso;
  std::size_t scritto;
  bool sostituito;
};

// Unicode's controls of direction and its invisible formatting marks: a
// name could turn the rest of the line round with them, or look like
// another name.
bool invisibile(unsigned codice) {
  return (codice >= 0x202a && codice <= 0x202e) ||
         (codice >= 0x2066 && codice <= 0x2069) ||
         (codice >= 0x200b && codice <= 0x200f) ||
         (codice >= 0x2060 && codice <= 0x2064) || codice == 0xfeff ||
         codice == 0x061c;
}

Carattere prossimo(const unsigned char *s, std::size_t n) {
  unsigned codice = 0;
  const std::size_t lunghezza = carattere_utf8(s, n, codice);
  if (lunghezza == 0) return {1, 1, true};
  const bool controllo = codice < 0x20 || codice == 0x7f ||
                         (codice >= 0x80 && codice <= 0x9f) ||
                         invisibile(codice);
  return {lunghezza, controllo ? 1 : lunghezza, controllo};
}

std::size_t larghezza(const unsigned char *s, std::size_t n) {
  std::size_t totale = 0;
  for (std::size_t i = 0; i < n;) {
    const Carattere c = prossimo(s + i, n - i);
    totale += c.scritto;
    i += c.preso;
  }
  return totale;
}

}  // namespace

std::size_t testo_stampabile(const char *testo, std::size_t n, char *uscita,
                             std::size_t dimensione, TaglioTesto taglio) {
  if (dimensione == 0) return 0;
  const unsigned char *s = reinterpret_cast<const unsigned char *>(testo);
  const std::size_t spazio = dimensione - 1;
  const std::size_t tutto = larghezza(s, n);
  const bool tagliato = tutto > spazio;
  // The room for the text beside the dots, and the width to drop first.
  const std::size_t stanza =
      tagliato ? (spazio > LUNGHEZZA_PUNTINI ? spazio - LUNGHEZZA_PUNTINI : 0)
               : spazio;
  std::size_t da_saltare = 0;
  std::size_t scritti = 0;
  if (tagliato && taglio == TAGLIA_INIZIO) {
    da_saltare = tutto - stanza;
    const std::size_t punti =
        LUNGHEZZA_PUNTINI < spazio ? LUNGHEZZA_PUNTINI : spazio;
    std::memcpy(uscita, PUNTINI, punti);
    scritti = punti;
  }
  std::size_t saltati = 0, tenuti = 0;
  for (std::size_t i = 0; i < n;) {
    const Carattere c = prossimo(s + i, n - i);
    if (saltati < da_saltare) {
      // A character is dropped whole, even where that leaves the line a
      // byte or two short.
      saltati += c.scritto;
    } else {
      if (tenuti + c.scritto > stanza) break;
      if (c.sostituito)
        uscita[scritti] = SOSTITUTO;
      else
        std::memcpy(uscita + scritti, s + i, c.scritto);
      scritti += c.scritto;
      tenuti += c.scritto;
    }
    i += c.preso;
  }
  if (tagliato && taglio == TAGLIA_FINE) {
    for (std::size_t k = 0; k < LUNGHEZZA_PUNTINI && scritti < spazio; k++)
      uscita[scritti++] = PUNTINI[k];
  }
  uscita[scritti] = '\0';
  return scritti;
}
