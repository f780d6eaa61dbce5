// What the viewer tests share: a fixture that brings the program back to
// its start-up state, small polyhedra to declare, a record of what the
// program asked of GLUT, and a frame captured in GL feedback mode.
//
// The test binaries are linked with --wrap for glutMotionFunc and
// glutPostRedisplay, so every binding and every redisplay the program asks
// for is counted here before it reaches freeglut.
#ifndef SUPPORTO_VIEWER_H
#define SUPPORTO_VIEWER_H

#include <gtest/gtest.h>

#include <vector>

#include "funzioni_mouse.h"

// Gives the store and every global the value the program starts with, and
// restores the OpenGL state that init sets and that the frame and the keys
// change. No motion handler is bound afterwards, as before the first frame.
void riporta_stato_iniziale(void);

// The fixture of the viewer suites, which each give it the name of what
// they test.
class StatoIniziale : public ::testing::Test {
 protected:
  void SetUp() override { riporta_stato_iniziale(); }
};

// The motion handler last bound through glutMotionFunc (nullptr if none
// since the reset) and how many bindings were made.
GestoreTrascinamento gestore_legato(void);
int legature(void);
// Redisplays posted since the reset.
int ridisegni(void);

// What GLUT does on a pointer motion with a button held: calls the bound
// handler, if any.
void muovi_puntatore(int x, int y);

// A regular n-gon (n = 3, 4, 5, 6, 8 or 10) of radius r about c, in the
// plane facing light 1 square on, declared as face 0 of the slot, which is
// then finished with the given shading flag. Every point carries the
// face's own direction as its normal.
void dichiara_poligono(int slot, int n, const double c[3], double r,
                       char lettera, int smussato);

// A vertex of a frame in eye coordinates (the frame's view transform
// undone), with the lit colour it was sent with.
struct Vertice {
  double x, y, z;
  float colore[4];
};

struct Primitiva {
  bool linea;  // a line, else a polygon
  std::vector<Vertice> vertici;
};

// Loads an orthographic projection that maps one eye unit to one pixel
// about the window centre and keeps everything near the origin inside
// the view volume, so no primitive is clipped and eye coordinates can be
// read back exactly from the feedback.
void proiezione_nota(void);

// Runs display() once in feedback mode under the current projection
// (proiezione_nota for eye coordinates) and returns what it sent.
std::vector<Primitiva> cattura_frame(void);

// The same under the projection and viewport the frame is drawn with, each
// vertex where the window shows it: x and y in pixels from its
// bottom-left corner, z the depth from 0 to 1. What lies outside the view
// is clipped away.
std::vector<Primitiva> cattura_frame_in_finestra(void);

// The same primitives with the same vertices, position and colour.
bool stessi_frame(const std::vector<Primitiva> &a,
                  const std::vector<Primitiva> &b);

int conta_linee(const std::vector<Primitiva> &frame);
// Triangles: feedback splits every polygon of n vertices into n - 2.
int conta_triangoli(const std::vector<Primitiva> &frame);

// The pixel at (x, y) of the front buffer, window coordinates from the
// bottom-left corner.
struct Pixel {
  int r, g, b;
};
Pixel leggi_pixel(int x, int y);

#endif
