// Matrix products and the transforms that move a polyhedron slot.
//
// Matrices are 16 doubles, row-major, applied to column vectors; a further
// transform is always multiplied on the left of the accumulated one.
#ifndef FUNZIONI_MOVIMENTO_H
#define FUNZIONI_MOVIMENTO_H

// destinazione = sinistra * destra. destinazione must be neither operand.
void prodmat2(double destinazione[16], const double sinistra[16],
              const double destra[16]);

// Translates the slot by k * t (three doubles) along the world axes.
void Trasla_oggetto(const double *t, int slot, int k);

// Turns the slot by a about the world x axis, then by b about the world y
// axis, both through its transformed centre. Radians.
void Ruota_oggetto(double a, double b, int slot);

// Scales the slot by f about its transformed centre.
void Scala_oggetto(double f, int slot);

// Sets the matrix to the 4 x 4 identity.
void identita(double mat[16]);

// Scales the slot like Scala_oggetto and keeps the product of the factors
// applied so far in its scala, which it never lets grow past a million nor
// shrink below a millionth.
void Riscala_oggetto(double f, int slot);

// Brings the slot back to its declared placement: identity matrices, the
// pivot on its declared centre, scala 1.
void Azzera_oggetto(int slot);

// Recomputes the slot's transformed points, normals, centre and face
// normals from its declaration and its matrices.
void ApplicaTrasformazioni(int slot);

#endif
