// Curvalia: an interactive viewer for polyhedral surfaces.
#include <GL/glut.h>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "finestra_x11.h"
#include "funzioni_mouse.h"
#include "funzioni_tastiera.h"

int main(int argc, char **argv) {
  // The surface is in the store before the window exists, so the first
  // frame already shows it.
  inizializza_poliedro();

  const char *geometria = opzione_geometria(argc, argv);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
  imposta_geometria(geometria);
  glutCreateWindow("Curvalia");
  prepara_finestra();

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
