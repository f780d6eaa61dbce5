#include "controlli.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

int numero_confronto = 0;

// Where two frames of one size differ, for the failure message.
std::string differenze(const Quadro &atteso, const Quadro &visto) {
  std::ostringstream s;
  if (atteso.w != visto.w || atteso.h != visto.h) {
    s << "size " << visto.w << "x" << visto.h << ", expected " << atteso.w
      << "x" << atteso.h;
    return s.str();
  }
  long n = 0;
  int x0 = atteso.w, y0 = atteso.h, x1 = -1, y1 = -1, esempi = 0;
  std::ostringstream primi;
  for (int y = 0; y < atteso.h; y++)
    for (int x = 0; x < atteso.w; x++)
      if (atteso.at(x, y) != visto.at(x, y)) {
        n++;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (esempi++ < 5) {
          char b[80];
          std::snprintf(b, sizeof b, " (%d,%d) %06x->%06x", x, y,
                        unsigned(atteso.at(x, y)), unsigned(visto.at(x, y)));
          primi << b;
        }
      }
  s << n << " pixels differ within x " << x0 << ".." << x1 << ", y " << y0
    << ".." << y1 << ";" << primi.str();
  return s.str();
}

template <typename Tipo>
Regione regione(const Quadro &q, Tipo tipo) {
  Regione r;
  for (int y = 0; y < q.h; y++)
    for (int x = 0; x < q.w; x++)
      if (tipo(q.at(x, y))) {
        r.n++;
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
        r.minimo_verde = std::min(r.minimo_verde, verde(q.at(x, y)));
        r.massimo_verde = std::max(r.massimo_verde, verde(q.at(x, y)));
      }
  return r;
}

}  // namespace

bool uguale(const Quadro &atteso, const Quadro &visto,
            const std::string &controllo) {
  if (atteso == visto) return verifica(true, controllo);
  const std::string base = "e2e-" + std::to_string(++numero_confronto);
  salva_ppm(atteso, base + "-expected.ppm");
  salva_ppm(visto, base + "-seen.ppm");
  return verifica(
      false, controllo,
      differenze(atteso, visto) + " (frames in " + base + "-*.ppm)");
}

bool torna_a(const Quadro &atteso, const std::string &controllo) {
  Quadro q;
  quadro_stabile(q, [&](const Quadro &o) { return o == atteso; });
  return uguale(atteso, q, controllo);
}

bool e_verde(std::uint32_t p) {
  return verde(p) > rosso(p) + 25 && verde(p) > blu(p) + 25;
}

bool e_ombra(std::uint32_t p) {
  return rosso(p) < 45 && verde(p) < 45 && blu(p) < 45 &&
         std::abs(rosso(p) - verde(p)) < 8 && std::abs(verde(p) - blu(p)) < 8;
}

std::string Regione::descrivi() const {
  char b[160];
  std::snprintf(b, sizeof b, "%ld px, box x %d..%d y %d..%d", n, x0, x1, y0,
                y1);
  return b;
}

Regione superficie(const Quadro &q) {
  return regione(q, e_verde);
}

Regione ombra(const Quadro &q) {
  return regione(q, e_ombra);
}

std::string numero(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

bool centrata(const Quadro &q, const std::string &controllo) {
  const Regione s = superficie(q);
  const double dx = s.cx() - (q.w - 1) / 2.0, dy = s.cy() - (q.h - 1) / 2.0;
  return verifica(s.n > 2000 && std::fabs(dx) <= 2.0 && std::fabs(dy) <= 2.0,
                  controllo,
                  "surface " + s.descrivi() + ", centre off by (" + numero(dx) +
                      ", " + numero(dy) + ") in " + std::to_string(q.w) + "x" +
                      std::to_string(q.h));
}
