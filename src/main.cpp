// Curvalia: an interactive viewer for polyhedral surfaces.
#include <GL/glut.h>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_lettori.h"
#include "funzioni_mouse.h"
#include "funzioni_tastiera.h"

int main(int argc, char **argv) {
  // The files' readers work while the window opens.
  const int uscita = leggi_opzioni(argc, argv);
  if (uscita != PROSEGUI) return uscita;
  avvia_lettori(nullptr);

  // The surface is in the store before the window exists, so the first
  // frame already shows it.
  inizializza_poliedro();

  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
  glutInitWindowSize(screen_width, screen_height);
  glutInitWindowPosition(50, 50);
  glutCreateWindow("Curvalia");

  // The motion callback is bound by display, from the buttons held.
  glutDisplayFunc(display);
  glutReshapeFunc(resize);
  glutSpecialFunc(keyboard_s);
  glutKeyboardFunc(keyboard);
  glutMouseFunc(mouse);

  init();
  // Declared before the main loop, so the first frame shows every slot.
  carica_superfici();
  glutMainLoop();
  return 0;
}
