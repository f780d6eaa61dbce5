// Builders that declare a polyhedron into a slot, and face colouring.
#ifndef FUNZIONI_INSERIMENTO_H
#define FUNZIONI_INSERIMENTO_H

#include <cmath>

// Point i of the slot, position scaled by distanza, normal kept as given.
void creapunto(int slot, int i, double x, double y, double z, double nx,
               double ny, double nz);

// Face f of the slot with its vertex indices (whole numbers held as
// doubles, truncated toward zero) and palette letter.
void creafaccia3(int slot, int f, double v0, double v1, double v2, char c);
void creafaccia4(int slot, int f, double v0, double v1, double v2, double v3,
                 char c);
void creafaccia5(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, char c);
void creafaccia6(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, double v5, char c);
void creafaccia8(int slot, int f, double v0, double v1, double v2, double v3,
                 double v4, double v5, double v6, double v7, char c);
void creafaccia10(int slot, int f, double v0, double v1, double v2, double v3,
                  double v4, double v5, double v6, double v7, double v8,
                  double v9, char c);

// Recomputes the normal of face f from the transformed points.
void creanormalfaccia(int slot, int f);

// The centre of n points, their mean, and the radius, the largest
// distance from it; punti[i].coord holds x, y, z. With no points the
// centre is the origin instead of 0 / 0. The sums are long double so that
// the mean of many points keeps its digits.
template <typename Punti>
void centro_e_raggio(const Punti &punti, int n, double centro[3],
                     double &raggio) {
  long double somma[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int c = 0; c < 3; c++) somma[c] += punti[i].coord[c];
  const double quanti = n > 0 ? double(n) : 1.0;
  for (int c = 0; c < 3; c++) centro[c] = double(somma[c] / quanti);
  raggio = 0.0;
  for (int i = 0; i < n; i++) {
    const double *q = punti[i].coord;
    const double dx = q[0] - centro[0], dy = q[1] - centro[1],
                 dz = q[2] - centro[2];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d > raggio) raggio = d;
  }
}

// Finishes the slot: counts, shading flag, identity transforms, centre,
// radius and scale.
void creapoliedro(int slot, int numero_punti, int numero_facce, int smussato);

// Edges are drawn in the face colour divided by this, 80 % of it, so they
// stand out from the faces they bound.
constexpr float ATTENUAZIONE_BORDO = 1.25f;

// A face's fill and edge colours from palette letter c, trasparenza and
// alpha; a letter outside the palette keeps the RGB colore holds.
void colori_lettera(char c, float colore[4], float colore_bordo[4]);

// Colours face f from palette letter c, trasparenza and alpha.
void colorafaccia(int slot, int f, char c);

// The letter of every face that keeps a colour of its own, a file's: it
// lies outside the palette, so colorafaccia leaves the face's RGB as it
// is, in transparency mode too, and sets only its edge colour and alpha.
constexpr char LETTERA_PROPRIA = '*';

// Colours every face of every slot again from its letter: a change of
// transparency reaches the faces only through this.
void ricolora_tutto(void);

// A letter in lower case, any other character as it is. Palette letters
// and command keys both take either case.
char minuscola(char c);

#endif
