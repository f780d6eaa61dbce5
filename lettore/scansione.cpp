/*
 * Parses numbers and words from text in memory, and quotes pieces of it for error messages. The
 * Testo readers skip blanks and comments first, then move the cursor past a number only if it
 * fills its word. After a failure the cursor rests at the word's start, so another reader or
 * mostra can take the same word.
 */
#include "scansione.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace lettore {

namespace {

// from_chars takes no plus sign, which text files may write.
const char *senza_piu(const char *p, const char *fine) {
  // The plus goes only before a digit or a point: "+-5" keeps it and is refused, not read as -5.
  if (p != fine && *p == '+' && fine - p > 1 &&
      ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'))
    return p + 1;
  return p;
}

bool stampabile(char c) {
  return c >= 0x20 && c <= 0x7e;
}

// Beyond this many pieces (a run of text, a run of other bytes), what is
// quoted is no text but binary data, named byte by byte.
constexpr int MAX_PEZZI = 3;
constexpr std::size_t MAX_BYTE_NOMINATI = 8;

std::string byte_nominati(std::string_view w) {
  std::string s = w.size() == 1 ? "byte" : "bytes";
  for (unsigned char c : w) {
    char codice[6];
    std::snprintf(codice, sizeof codice, " 0x%02x", unsigned(c));
    s += codice;
  }
  return s;
}

}  // namespace

std::string citazione(std::string_view w) {
  std::string s;
  if (w.substr(0, 3) == "\xEF\xBB\xBF") {
    s = "a byte-order mark";
    w.remove_prefix(3);
    if (w.empty()) return s;
    s += " then ";
  }
  const bool tagliata = w.size() > MAX_CITATO;
  const std::string_view citata = w.substr(0, MAX_CITATO);
  std::string pezzi;
  int n = 0;
  for (std::size_t i = 0; i < citata.size(); ++n) {
    std::size_t j = i;
    const bool testo = stampabile(citata[i]);
    while (j < citata.size() && stampabile(citata[j]) == testo) ++j;
    const std::string_view pezzo = citata.substr(i, j - i);
    pezzi += (n > 0 ? " then " : "") +
             (testo ? "\"" + std::string(pezzo) + "\"" : byte_nominati(pezzo));
    i = j;
  }
  if (n == 0) return s + "\"\"";
  // Pieces alternate, so "ab", a zero byte and "c" make three and stay quoted; a fourth replaces
  // them all with the first 8 bytes in hex.
  if (n > MAX_PEZZI)
    return s + byte_nominati(w.substr(0, MAX_BYTE_NOMINATI)) +
           (w.size() > MAX_BYTE_NOMINATI ? " ..." : "");
  return s + pezzi + (tagliata ? " ..." : "");
}

std::string nominato(std::string_view w) {
  for (char c : w)
    if (!stampabile(c)) return citazione(w);
  return std::string(w);
}

template <typename T>
bool reale_da(const char *q, const char *fine, T &v, const char *&dopo) {
  q = senza_piu(q, fine);
  auto [f, errore] = std::from_chars(q, fine, v);
  dopo = f;
  // Out of range, from_chars leaves v unset but still finds the number's end. strtof or strtod
  // then needs a terminated copy, so 64 characters or more are refused.
  if (errore != std::errc::result_out_of_range) return errore == std::errc();
  if (std::size_t(f - q) >= 64) return false;
  char copia[64];
  std::memcpy(copia, q, std::size_t(f - q));
  copia[f - q] = '\0';
  if constexpr (std::is_same_v<T, float>)
    v = std::strtof(copia, nullptr);
  else
    v = std::strtod(copia, nullptr);
  return true;
}
template bool reale_da(const char *, const char *, float &, const char *&);
template bool reale_da(const char *, const char *, double &, const char *&);

bool Testo::intero(std::int64_t &v) {
  salta();
  const char *q = senza_piu(p_, fine_);
  auto [fine, errore] = std::from_chars(q, fine_, v);
  // In "12abc" the parse stops at the a: the cursor stays, though v already holds 12.
  if (errore != std::errc() || !delimita(fine)) return false;
  p_ = fine;
  return true;
}

bool Testo::reale(double &v) {
  salta();
  const char *fine;
  if (!reale_da(p_, fine_, v, fine) || !delimita(fine)) return false;
  p_ = fine;
  return true;
}

bool Testo::reale(float &v) {
  salta();
  const char *fine;
  if (!reale_da(p_, fine_, v, fine) || !delimita(fine)) return false;
  p_ = fine;
  return true;
}

bool Testo::e_intero() {
  salta();
  const char *q = senza_piu(p_, fine_);
  std::int64_t v;
  auto [fine, errore] = std::from_chars(q, fine_, v);
  // An integer too big for 64 bits still counts here, though intero refuses it.
  return errore != std::errc::invalid_argument && delimita(fine);
}

std::string_view Testo::parola() {
  salta();
  const char *q = p_;
  while (q != fine_ && !delimita(q)) ++q;
  std::string_view w(p_, std::size_t(q - p_));
  p_ = q;
  return w;
}

std::string Testo::mostra() {
  // parola moves the cursor and may count line ends, so both are put back and the word stays
  // unread.
  const char *prima = p_;
  const std::size_t riga = riga_;
  std::string_view w = parola();
  p_ = prima;
  riga_ = riga;
  if (w.empty()) return "the end of the file";
  return citazione(w);
}

}  // namespace lettore
