// Shared records, capacities and global state of Curvalia.
//
// Everything lives in fixed-size static storage for the whole run: the
// polyhedron slots of ElencoPoliedri and the view and input variables
// below. A polyhedron is always addressed by its slot index.
#ifndef CURVALIA_H
#define CURVALIA_H

#include "capacita.h"

// One point: position and normal as homogeneous 4-vectors with w = 1.
struct Punto {
  int id;             // the point's own index in its array
  double coord[4];    // x, y, z, 1
  double normale[4];  // nx, ny, nz, 1; any length, GL normalises it
};

// One face: an outline of point indices with its colours and normal.
struct Faccia {
  int id;                    // the face's own index in facce
  int nvertici;              // a builder's count: VERTICI_AMMESSI
  int vertici[MAX_VERTICI];  // point indices, outline order
  float colore[4];           // fill RGBA, the material it is lit with
  float colore_bordo[4];     // edge RGBA: fill RGB / 1.25, A = 1
  double normale[4];         // cross product of the first three, w = 1
  char codice_colore;        // palette letter, kept for recolouring
};

// One polyhedron slot. punti and centro keep the declaration; all motion
// goes into the two matrices, and the *_trasf copies follow them.
struct Poliedro {
  int nfacce;                    // faces in use; 0 means not drawn
  int npunti;                    // points in use
  Punto punti[MAX_PUNTI];        // as declared
  Punto punti_trasf[MAX_PUNTI];  // after the accumulated transforms
  Faccia facce[MAX_FACCE];
  double matrice[16];      // accumulated transform, row-major, column vectors
  double matrice_rot[16];  // its rotations alone, for the normals
  double centro[4];        // centroid of the declared points, w = 1
  double centro_trasf[4];  // centro mapped by matrice: the pivot
  double raggio;           // largest distance of a point from centro
  int smussato;            // non-zero: smooth shading with point normals
  double scala;            // accumulated scale of the slot, 1 when finished
};

extern Poliedro ElencoPoliedri[MAX_POLIEDRI];  // the store, zero at start

// The start value of alpha and the top of the transparency ladder: the
// faces' alpha whenever transparency mode is off.
constexpr double ALPHA_OPACO = 0.8;

extern int screen_width;   // window width in pixels
extern int screen_height;  // window height in pixels
extern int p_target;       // selected slot, 0 to MAX_POLIEDRI - 1
extern int ombra;          // 1: draw the shadows on the floor
extern int bordi;          // 1: draw the edge lines of every face
extern int trasparenza;    // 1: transparency mode
extern double alpha;       // alpha given to the face colours
extern double distanza;    // factor applied to every declared coordinate
extern int sinistro;       // 1 while the left button is held
extern int destro;         // 1 while the right button is held
extern int centrale;       // 1 while the middle button is held
extern double old_mouX;    // reference pointer position of the next drag step
extern double old_mouY;
extern double new_mouX;  // pointer position of the drag step being handled
extern double new_mouY;
extern int m;  // slot index of the frame loop

// The viewer shell: OpenGL state, reshape and display callbacks.
void init(void);
void resize(int width, int height);
void display(void);

// How every frame begins and ends: the frame's clear and viewing
// transform, then its flush and swap. The frame benchmark's replays take
// them from here, so they time the frame the viewer draws.
void inizio_frame(void);
void fine_frame(void);

#endif
