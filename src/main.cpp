// Curvalia: an interactive viewer for polyhedral surfaces.
#include <GL/glut.h>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_mouse.h"
#include "funzioni_tastiera.h"
#include "vista.h"

int main(int argc, char **argv) {
  // The surface is in the store before the window exists, so the first
  // frame already shows it.
  inizializza_poliedro();

  glutInit(&argc, argv);
  glutInitDisplayMode(MODO_FINESTRA);
  glutInitWindowSize(screen_width, screen_height);
  glutInitWindowPosition(POSIZIONE_FINESTRA_X, POSIZIONE_FINESTRA_Y);
  glutCreateWindow(TITOLO_FINESTRA);

  // The motion callback is bound by display, from the buttons held.
  glutDisplayFunc(display);
  glutReshapeFunc(resize);
  glutSpecialFunc(keyboard_s);
  glutKeyboardFunc(keyboard);
  glutMouseFunc(mouse);

  init();
  glutMainLoop();
  return 0;
}
