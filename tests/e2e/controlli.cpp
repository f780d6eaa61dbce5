/*
 * Compares captured frames and measures coloured areas in them, handing the outcome of each check
 * to verifica under the caller's name for it. The colour tests judge one 0xRRGGBB pixel at a time,
 * and regione scans a frame with one of them to gather a count, a bounding box and the range of
 * green. A Fascia limits a scan or a comparison to a band of columns over the full height. When a
 * comparison of frames fails, both are saved as PPM files under a number that goes up with each
 * failure.
 */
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
  // Sizes come first, since the loops below index both frames with the bounds of atteso.
  if (atteso.w != visto.w || atteso.h != visto.h) {
    s << "size " << visto.w << "x" << visto.h << ", expected " << atteso.w
      << "x" << atteso.h;
    return s.str();
  }
  long n = 0;
  // The box starts inside out, so the first differing pixel sets all four sides.
  int x0 = atteso.w, y0 = atteso.h, x1 = -1, y1 = -1, esempi = 0;
  std::ostringstream primi;
  for (int y = 0; y < atteso.h; y++)
    for (int x = 0; x < atteso.w; x++)
      if (atteso.at(x, y) != visto.at(x, y)) {
        n++;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        // Only the first five differing pixels are spelled out, in row order; the count and the
        // box cover them all.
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
Regione regione(const Quadro &q, Tipo tipo, int da = 0, int a = 1 << 30) {
  Regione r;
  for (int y = 0; y < q.h; y++)
    for (int x = std::max(da, 0); x < q.w && x <= a; x++)
      if (tipo(q.at(x, y))) {
        r.n++;
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
        r.minimo_verde = std::min(r.minimo_verde, verde(q.at(x, y)));
        r.massimo_verde = std::max(r.massimo_verde, verde(q.at(x, y)));
      }
  return r;
}

// Leaves both frames of a failed comparison in the working directory and
// says where.
std::string conserva(const Quadro &atteso, const Quadro &visto) {
  const std::string base = "e2e-" + std::to_string(++numero_confronto);
  salva_ppm(atteso, base + "-expected.ppm");
  salva_ppm(visto, base + "-seen.ppm");
  return " (frames in " + base + "-*.ppm)";
}

}  // namespace

bool uguale(const Quadro &atteso, const Quadro &visto,
            const std::string &controllo) {
  if (atteso == visto) return verifica(true, controllo);
  return verifica(false, controllo,
                  differenze(atteso, visto) + conserva(atteso, visto));
}

bool uguale_in(const Quadro &atteso, const Quadro &visto, const Fascia &f,
               const std::string &controllo) {
  const long n = differenze_in(atteso, visto, f);
  if (n == 0) return verifica(true, controllo);
  return verifica(false, controllo,
                  std::to_string(n) + " pixels differ in " + f.descrivi() +
                      conserva(atteso, visto));
}

// The result of the wait is not needed: on time out q is the last capture, and uguale then fails
// with the differences and saves the frames.
bool torna_a(const Quadro &atteso, const std::string &controllo) {
  Quadro q;
  quadro_stabile(q, [&](const Quadro &o) { return o == atteso; });
  return uguale(atteso, q, controllo);
}

// Green must lead both other channels by more than 25: (100, 126, 100) passes, (100, 125, 100)
// does not.
bool e_verde(std::uint32_t p) {
  return verde(p) > rosso(p) + 25 && verde(p) > blu(p) + 25;
}

// Dark and nearly grey: COLORE_OMBRA, 0.1 in each channel, comes to about 26 of 255 and passes.
bool e_ombra(std::uint32_t p) {
  return rosso(p) < 45 && verde(p) < 45 && blu(p) < 45 &&
         std::abs(rosso(p) - verde(p)) < 8 && std::abs(verde(p) - blu(p)) < 8;
}

bool e_arancio(std::uint32_t p) {
  return rosso(p) > blu(p) + 25 && rosso(p) > verde(p) + 10 &&
         verde(p) >= blu(p);
}

// Green and blue must be within 9 of each other, so no pixel passes both this and e_verde.
bool e_ciano(std::uint32_t p) {
  return verde(p) > rosso(p) + 20 && blu(p) > rosso(p) + 20 &&
         std::abs(verde(p) - blu(p)) < 10;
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

Regione arancio(const Quadro &q) {
  return regione(q, e_arancio);
}

Regione ciano(const Quadro &q) {
  return regione(q, e_ciano);
}

std::string Fascia::descrivi() const {
  return "columns " + std::to_string(x0) + ".." + std::to_string(x1);
}

// Widens the region's box by margine on both sides and clips it to the frame: columns 5..200 with
// a margin of 10 become 0..210 when the frame is wide enough.
Fascia fascia_di(const Regione &r, int margine, const Quadro &q) {
  Fascia f;
  if (r.n == 0) return f;
  f.x0 = std::max(r.x0 - margine, 0);
  f.x1 = std::min(r.x1 + margine, q.w - 1);
  return f;
}

Regione ombra_in(const Quadro &q, const Fascia &f) {
  return regione(q, e_ombra, f.x0, f.x1);
}

long differenze_in(const Quadro &a, const Quadro &b, const Fascia &f) {
  // Frames of different sizes count as one more than all the pixels of a, which is never 0, so
  // uguale_in fails on them.
  if (a.w != b.w || a.h != b.h) return long(a.w) * a.h + 1;
  long n = 0;
  for (int y = 0; y < a.h; y++)
    for (int x = std::max(f.x0, 0); x <= f.x1 && x < a.w; x++)
      n += a.at(x, y) != b.at(x, y);
  return n;
}

std::string numero(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

bool centrata(const Quadro &q, const std::string &controllo) {
  const Regione s = superficie(q);
  // Pixel indices run from 0 to w - 1, so the middle of a frame 1000 wide is 499.5, not 500.
  const double dx = s.cx() - (q.w - 1) / 2.0, dy = s.cy() - (q.h - 1) / 2.0;
  // The minimum of 2000 green pixels keeps an empty frame or a few stray pixels from passing as
  // centred.
  return verifica(s.n > 2000 && std::fabs(dx) <= 2.0 && std::fabs(dy) <= 2.0,
                  controllo,
                  "surface " + s.descrivi() + ", centre off by (" + numero(dx) +
                      ", " + numero(dy) + ") in " + std::to_string(q.w) + "x" +
                      std::to_string(q.h));
}
