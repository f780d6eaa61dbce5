// The window the viewer opens and the fixed view of every frame. The
// program, its tests and its benchmarks all take these from here, so none
// of them can keep a value the others have left.
#ifndef VISTA_H
#define VISTA_H

#include <GL/glut.h>

// The window at creation. Its size is the start value of screen_width and
// screen_height, which resize keeps up to date from then on.
constexpr int LARGHEZZA_FINESTRA = 1000;
constexpr int ALTEZZA_FINESTRA = 660;
constexpr int POSIZIONE_FINESTRA_X = 50;  // top-left corner, screen pixels
constexpr int POSIZIONE_FINESTRA_Y = 50;
constexpr char TITOLO_FINESTRA[] = "Curvalia";
constexpr unsigned int MODO_FINESTRA = GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH;

// The perspective projection.
constexpr double CAMPO_VISIVO = 45.0;  // vertical, degrees
constexpr double PIANO_VICINO = 1.0;
constexpr double PIANO_LONTANO = 1000.0;

// The frame: the eye steps back along +z, shadows fall straight down onto
// the floor, and edge lines sit a little towards the eye so that their own
// faces do not hide them.
constexpr float DISTANZA_OCCHIO = 50.0f;
constexpr float PAVIMENTO = -18.0f;  // the plane y that takes the shadows
constexpr double SOLLEVA_BORDI = 0.1;
constexpr GLfloat COLORE_OMBRA[4] = {0.1f, 0.1f, 0.1f, 1.0f};

#endif
