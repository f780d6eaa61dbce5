// What a frame shows, judged: the green surface, the shadow, where two
// frames differ.
#ifndef E2E_CONTROLLI_H
#define E2E_CONTROLLI_H

#include <cstdint>
#include <string>

#include "cattura.h"
#include "esito.h"

// Pixel for pixel; when they differ, says how many pixels and where, and
// leaves both frames as PPM files in the working directory.
bool uguale(const Quadro &atteso, const Quadro &visto,
            const std::string &controllo);
// Waits for the frame to come back to the expected one and compares.
bool torna_a(const Quadro &atteso, const std::string &controllo);

// Colours as they appear here: the lit green of the faces and the
// near-black of the shadows.
bool e_verde(std::uint32_t p);
bool e_ombra(std::uint32_t p);
// The orange and the cyan of the first two files' slots, from their lit
// side down to their darkest, and their edge lines.
bool e_arancio(std::uint32_t p);
bool e_ciano(std::uint32_t p);

// The pixels of one kind: how many, their box, the range of their green.
struct Regione {
  long n = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int minimo_verde = 255, massimo_verde = 0;
  double cx() const { return (x0 + x1) / 2.0; }
  double cy() const { return (y0 + y1) / 2.0; }
  int larghezza() const { return n ? x1 - x0 + 1 : 0; }
  int altezza() const { return n ? y1 - y0 + 1 : 0; }
  std::string descrivi() const;
};

Regione superficie(const Quadro &q);
Regione ombra(const Quadro &q);
Regione arancio(const Quadro &q);
Regione ciano(const Quadro &q);

// A band of whole columns, x0 to x1: where one object and its shadow
// stand when the objects stand in a row.
struct Fascia {
  int x0 = 0, x1 = -1;
  std::string descrivi() const;
};
// The columns of the region, widened by the margin on each side and kept
// within the frame.
Fascia fascia_di(const Regione &r, int margine, const Quadro &q);
// The shadows that fall in the band.
Regione ombra_in(const Quadro &q, const Fascia &f);
// How many pixels of the band differ between two frames; frames of two
// sizes differ everywhere.
long differenze_in(const Quadro &a, const Quadro &b, const Fascia &f);
// The band pixel for pixel, as uguale judges whole frames.
bool uguale_in(const Quadro &atteso, const Quadro &visto, const Fascia &f,
               const std::string &controllo);

// The surface, lit and green, centred in the window; within the tolerance
// of a pixel or two, since its box is judged on whole pixels.
bool centrata(const Quadro &q, const std::string &controllo);

// One decimal, for the messages.
std::string numero(double v);

#endif
