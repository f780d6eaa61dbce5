/*
 * Puts the surface to be measured into slot 0, computing a torus when the built-in declaration
 * gives a face count other than FACCE_ATTESE. dichiara_superficie must run first, since it records
 * the choice that dichiarazione and nome_superficie follow.
 */
#include "superficie.h"

#include <cmath>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_inserimento.h"

namespace {

// A torus of 34 x 32 points: 2176 smooth triangles like the built-in
// surface, declared through the same builders in the same order.
constexpr int GIRI = 34, SEZIONI = 32;
constexpr double RAGGIO_ANELLO = 3.2, RAGGIO_TUBO = 1.2;

// Both indices wrap, so the last ring and section join the first without doubled points:
// indice(34, 32) is 0.
int indice(int i, int j) {
  return (i % GIRI) * SEZIONI + (j % SEZIONI);
}

void dichiara_sostituta(void) {
  const double due_pi = 2.0 * std::acos(-1.0);
  for (int i = 0; i < GIRI; i++)
    for (int j = 0; j < SEZIONI; j++) {
      const double u = due_pi * i / GIRI, v = due_pi * j / SEZIONI;
      const double nx = std::cos(v) * std::cos(u),
                   ny = std::cos(v) * std::sin(u), nz = std::sin(v);
      const double r = RAGGIO_ANELLO + RAGGIO_TUBO * std::cos(v);
      creapunto(0, indice(i, j), r * std::cos(u), r * std::sin(u),
                RAGGIO_TUBO * nz, nx, ny, nz);
    }
  int f = 0;
  for (int i = 0; i < GIRI; i++)
    for (int j = 0; j < SEZIONI; j++) {
      // Both triangles keep the quad's turn and share diagonal a-c: the first quad, 0 32 33 1,
      // gives 0 32 33 and 0 33 1.
      const int a = indice(i, j), b = indice(i + 1, j),
                c = indice(i + 1, j + 1), d = indice(i, j + 1);
      creafaccia3(0, f++, a, b, c, 'g');
      creafaccia3(0, f++, a, c, d, 'g');
    }
  creapoliedro(0, GIRI * SEZIONI, f, 1);
}

bool sostituta = false;

}  // namespace

bool dichiara_superficie(void) {
  inizializza_poliedro();
  // The count can be read only after the built-in declaration has run; the torus is then declared
  // over it.
  sostituta = ElencoPoliedri[0].nfacce != FACCE_ATTESE;
  if (sostituta) dichiara_sostituta();
  return !sostituta;
}

void dichiarazione(void) {
  if (sostituta)
    dichiara_sostituta();
  else
    inizializza_poliedro();
}

const char *nome_superficie(void) {
  return sostituta ? "stand-in torus (1088 points, 2176 triangles)"
                   : "built-in";
}
