// Accumulated transforms of a polyhedron slot and their application.
#include "funzioni_movimento.h"

#include <cmath>
#include <cstring>

#include "curvalia.h"
#include "funzioni_inserimento.h"

namespace {

// Growth by the user stops here. The surface is then far beyond the far
// plane already, and unbounded growth would overflow the face normals,
// which go with the square of the size, to infinity within a few hundred
// fast drag steps.
constexpr double SCALA_MASSIMA = 1e6;
// Shrinking stops at the mirror of that. Some 2,600 steps of 0.75 below it
// the matrix underflows to denormals and then to zero, and no step of
// growth could bring the object back.
constexpr double SCALA_PIU_PICCOLA = 1e-6;

void traslazione(double mat[16], double tx, double ty, double tz) {
  identita(mat);
  mat[3] = tx;
  mat[7] = ty;
  mat[11] = tz;
}

// mat = x * mat. prodmat2 cannot write into an operand, so the old value
// of mat is copied first.
void moltiplica_a_sinistra(double mat[16], const double x[16]) {
  double copia[16];
  std::memcpy(copia, mat, sizeof copia);
  prodmat2(mat, x, copia);
}

// Moves the slot's pivot to the origin or back.
void trasla_pivot(int slot, double segno) {
  const double *c = ElencoPoliedri[slot].centro_trasf;
  double t[16];
  traslazione(t, segno * c[0], segno * c[1], segno * c[2]);
  moltiplica_a_sinistra(ElencoPoliedri[slot].matrice, t);
}

void applica(const double mat[16], const double v[4], double risultato[4]) {
  for (int r = 0; r < 4; r++)
    risultato[r] = mat[4 * r] * v[0] + mat[4 * r + 1] * v[1] +
                   mat[4 * r + 2] * v[2] + mat[4 * r + 3] * v[3];
}

}  // namespace

void prodmat2(double destinazione[16], const double sinistra[16],
              const double destra[16]) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double somma = 0.0;
      for (int k = 0; k < 4; k++)
        somma += sinistra[4 * i + k] * destra[4 * k + j];
      destinazione[4 * i + j] = somma;
    }
}

void Trasla_oggetto(const double *t, int slot, int k) {
  const double fattore = double(k);
  double mat[16];
  traslazione(mat, fattore * t[0], fattore * t[1], fattore * t[2]);
  moltiplica_a_sinistra(ElencoPoliedri[slot].matrice, mat);
}

void Ruota_oggetto(double a, double b, int slot) {
  const double ca = std::cos(a), sa = std::sin(a);
  const double cb = std::cos(b), sb = std::sin(b);
  // Ry(b) * Rx(a), written out.
  const double rot[16] = {cb,  sb * sa, sb * ca, 0.0,  //
                          0.0, ca,      -sa,     0.0,  //
                          -sb, cb * sa, cb * ca, 0.0,  //
                          0.0, 0.0,     0.0,     1.0};
  trasla_pivot(slot, -1.0);
  moltiplica_a_sinistra(ElencoPoliedri[slot].matrice, rot);
  moltiplica_a_sinistra(ElencoPoliedri[slot].matrice_rot, rot);
  trasla_pivot(slot, 1.0);
}

void Scala_oggetto(double f, int slot) {
  double mat[16];
  identita(mat);
  mat[0] = mat[5] = mat[10] = f;
  trasla_pivot(slot, -1.0);
  moltiplica_a_sinistra(ElencoPoliedri[slot].matrice, mat);
  trasla_pivot(slot, 1.0);
}

void identita(double mat[16]) {
  for (int i = 0; i < 16; i++) mat[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Riscala_oggetto(double f, int slot) {
  Poliedro &p = ElencoPoliedri[slot];
  if (p.scala * f > SCALA_MASSIMA) f = SCALA_MASSIMA / p.scala;
  // An empty slot's scala is 0, and stays so.
  if (p.scala > 0.0 && p.scala * f < SCALA_PIU_PICCOLA)
    f = SCALA_PIU_PICCOLA / p.scala;
  Scala_oggetto(f, slot);
  p.scala *= f;
}

void Azzera_oggetto(int slot) {
  Poliedro &p = ElencoPoliedri[slot];
  identita(p.matrice);
  identita(p.matrice_rot);
  for (int c = 0; c < 4; c++) p.centro_trasf[c] = p.centro[c];
  p.scala = 1.0;
}

// Everything derived is recomputed from the declaration, so rounding never
// builds up in the points; only the matrices carry it.
void ApplicaTrasformazioni(int slot) {
  Poliedro &p = ElencoPoliedri[slot];
  for (int i = 0; i < p.npunti; i++) {
    applica(p.matrice, p.punti[i].coord, p.punti_trasf[i].coord);
    applica(p.matrice_rot, p.punti[i].normale, p.punti_trasf[i].normale);
  }
  applica(p.matrice, p.centro, p.centro_trasf);
  for (int j = 0; j < p.nfacce; j++) creanormalfaccia(slot, j);
}
