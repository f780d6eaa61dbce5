// Cursors over a file's bytes in memory, for the readers of OFF and PLY:
// the numbers of a text file one at a time, and the fixed-size numbers of
// a binary one in either byte order. Neither allocates.
#ifndef LETTORE_SCANSIONE_H
#define LETTORE_SCANSIONE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "scrittura.h"

namespace lettore {

// A piece of a file as an error message quotes it: at most MAX_CITATO of
// its bytes, the runs of printable ASCII in double quotes, and every other
// byte named ("a byte-order mark", "byte 0x00", "bytes 0xc3 0xa8"), the
// pieces joined by "then": whatever the file holds, the message keeps its
// whole text on one line in words, and the stream takes it as it is.
constexpr std::size_t MAX_CITATO = 24;
std::string citazione(std::string_view w);
// A name the file gives (a PLY element's), as a message writes it: as it
// is when it is all printable ASCII, by citazione otherwise.
std::string nominato(std::string_view w);

// The bytes of the UTF-8 byte-order mark that begins a file, or 0. Text
// formats allow it before their first word, as editors on some systems
// write it.
inline std::size_t lunghezza_bom(const unsigned char *dati, std::size_t n) {
  return n >= 3 && std::memcmp(dati, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

// Blanks between numbers: the line end, and the others of C's isspace.
inline bool bianco(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' ||
         c == '\v';
}

// A real number written at q, with a plus sign or not, into v, and dopo
// where it ends; beyond the range of T too, infinite or nearly 0 below
// it, as strtod gives it. False when q starts no number.
template <typename T>
bool reale_da(const char *q, const char *fine, T &v, const char *&dopo);

class Testo {
 public:
  // With commenti, '#' starts a comment that runs to the end of its line.
  Testo(const char *inizio, const char *fine, bool commenti, std::size_t riga)
      : p_(inizio), fine_(fine), commenti_(commenti), riga_(riga) {}

  // Passes over blanks, line ends and comments.
  void salta() {
    while (p_ != fine_) {
      const char c = *p_;
      if (c == '\n') {
        ++riga_;
      } else if (commenti_ && c == '#') {
        const void *a = std::memchr(p_, '\n', std::size_t(fine_ - p_));
        p_ = a ? static_cast<const char *>(a) : fine_;
        continue;
      } else if (!bianco(c)) {
        return;
      }
      ++p_;
    }
  }
  // Passes over blanks and a comment on this line only; true when the
  // line, or the file, ends here. The line end is left to salta.
  bool fine_riga() {
    while (p_ != fine_ && *p_ != '\n') {
      if (commenti_ && *p_ == '#') {
        const void *a = std::memchr(p_, '\n', std::size_t(fine_ - p_));
        p_ = a ? static_cast<const char *>(a) : fine_;
        return true;
      }
      if (!bianco(*p_)) return false;
      ++p_;
    }
    return true;
  }
  bool finito() {
    salta();
    return p_ == fine_;
  }

  // The next number, after salta: false, with the cursor where it was,
  // when the next word is not one (or there is none).
  bool intero(std::int64_t &v);
  bool reale(double &v);
  // A number read as the nearest float, as files of floats write them.
  bool reale(float &v);
  // Whether the next word is written as an integer, without reading it.
  bool e_intero();
  // The next word, up to a blank or a comment, after salta.
  std::string_view parola();
  // The next word as an error message shows it, quoted by citazione.
  std::string mostra();

  std::size_t riga() const { return riga_; }
  const char *posizione() const { return p_; }
  void vai(const char *p) { p_ = p; }

 private:
  // Whether a number that ends at q fills its word.
  bool delimita(const char *q) const {
    return q == fine_ || bianco(*q) || (commenti_ && *q == '#');
  }
  const char *p_, *fine_;
  bool commenti_;
  std::size_t riga_;
};

// A number of type T at p, written in big-endian order if grande.
template <typename T>
T in_ordine(const unsigned char *p, bool grande) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 ||
                sizeof(T) == 8);
  unsigned char b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  if (grande != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__))
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
      std::swap(b[i], b[sizeof(T) - 1 - i]);
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

// Fixed-size numbers in the file's byte order. The caller checks that
// there is room (resta) before reading.
class Binario {
 public:
  Binario(const unsigned char *inizio, const unsigned char *p,
          const unsigned char *fine, bool grande)
      : inizio_(inizio), p_(p), fine_(fine), grande_(grande) {}

  std::size_t resta() const { return std::size_t(fine_ - p_); }
  std::size_t posizione() const { return std::size_t(p_ - inizio_); }
  void salta(std::size_t n) { p_ += n; }

  template <typename T>
  T leggi() {
    const T v = in_ordine<T>(p_, grande_);
    p_ += sizeof(T);
    return v;
  }
  const unsigned char *qui() const { return p_; }
  bool grande() const { return grande_; }

 private:
  const unsigned char *inizio_, *p_, *fine_;
  bool grande_;
};

// The reading's percent, as the cursor goes through the file: cheap
// enough to call for every item, it looks at the place once in so many.
// The first of a file's blocks, read on threads, says the whole reading's
// percent by its own, and looks once in as many fewer items as there are
// blocks, as often as the file read in one would.
class Percento {
 public:
  Percento(flusso::Avanzamento &avanzamento, const void *inizio, std::size_t n,
           std::size_t blocchi = 1)
      : avanzamento_(avanzamento),
        inizio_(static_cast<const char *>(inizio)),
        n_(n ? n : 1),
        passo_(blocchi > 1 ? std::max<std::size_t>(PASSO / blocchi, 1) : PASSO),
        resta_(passo_) {}
  void segna(const void *p) {
    if (--resta_ != 0) return;
    resta_ = passo_;
    const auto fatto = std::size_t(static_cast<const char *>(p) - inizio_);
    avanzamento_.segna(flusso::FASE_LETTURA, int(fatto * 100 / n_));
  }

 private:
  static constexpr std::size_t PASSO = 1u << 14;
  flusso::Avanzamento &avanzamento_;
  const char *inizio_;
  std::size_t n_;
  std::size_t passo_, resta_;
};

// Whether n items of at least per_item bytes each, beyond the gia bytes
// already claimed, fit in disponibili bytes, without overflow.
inline bool ci_stanno(std::uint64_t n, std::uint64_t per_item,
                      std::uint64_t &gia, std::uint64_t disponibili) {
  if (per_item != 0 && n > (disponibili - gia) / per_item) return false;
  gia += n * per_item;
  return gia <= disponibili;
}

}  // namespace lettore

#endif
