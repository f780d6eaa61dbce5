// Builders that declare a polyhedron into a slot, and face colouring.
#ifndef FUNZIONI_INSERIMENTO_H
#define FUNZIONI_INSERIMENTO_H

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

// Finishes the slot: counts, shading flag, identity transforms, centre,
// radius and scale.
void creapoliedro(int slot, int n, int m, int smussato);

// Colours face f from palette letter c, trasparenza and alpha.
void colorafaccia(int slot, int f, char c);

// The lower-case palette letter whose normal colour lies nearest to rgb
// (straight-line distance in RGB; the first in palette order on a tie),
// so that a face coloured by a file follows the transparency palette too.
char lettera_vicina(const float rgb[3]);

#endif
