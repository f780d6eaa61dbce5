#include "scansione.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace lettore {

namespace {

// from_chars takes no plus sign, which text files may write.
const char *senza_piu(const char *p, const char *fine) {
  if (p != fine && *p == '+' && fine - p > 1 &&
      ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'))
    return p + 1;
  return p;
}

}  // namespace

std::string citazione(std::string_view w) {
  std::string s = "\"";
  for (unsigned char c : w.substr(0, MAX_CITATO)) {
    if (c == '\\') {
      s += "\\\\";
    } else if (c == '\0') {
      s += "\\0";
    } else if (c < 0x20 || c > 0x7e) {
      char codice[5];
      std::snprintf(codice, sizeof codice, "\\x%02x", unsigned(c));
      s += codice;
    } else {
      s += char(c);
    }
  }
  return s + (w.size() > MAX_CITATO ? "...\"" : "\"");
}

bool Testo::intero(std::int64_t &v) {
  salta();
  const char *q = senza_piu(p_, fine_);
  auto [fine, errore] = std::from_chars(q, fine_, v);
  if (errore != std::errc() || !delimita(fine)) return false;
  p_ = fine;
  return true;
}

bool Testo::reale(double &v) {
  salta();
  const char *q = senza_piu(p_, fine_);
  auto [fine, errore] = std::from_chars(q, fine_, v);
  if (errore == std::errc::result_out_of_range && delimita(fine) &&
      std::size_t(fine - q) < 64) {
    // Beyond a double's range: infinite, or nearly 0 below it, which is
    // what strtod gives.
    char copia[64];
    std::memcpy(copia, q, std::size_t(fine - q));
    copia[fine - q] = '\0';
    v = std::strtod(copia, nullptr);
  } else if (errore != std::errc() || !delimita(fine)) {
    return false;
  }
  p_ = fine;
  return true;
}

bool Testo::e_intero() {
  salta();
  const char *q = senza_piu(p_, fine_);
  std::int64_t v;
  auto [fine, errore] = std::from_chars(q, fine_, v);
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
  const char *prima = p_;
  const std::size_t riga = riga_;
  std::string_view w = parola();
  p_ = prima;
  riga_ = riga;
  if (w.empty()) return "the end of the file";
  return citazione(w);
}

}  // namespace lettore
