// Curvalia: an interactive viewer for polyhedral surfaces.
#include <GL/glut.h>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "finestra_x11.h"
#include "funzioni_lettori.h"
#include "funzioni_mouse.h"
#include "funzioni_tastiera.h"
#include "programma_immagine.h"
#include "vista.h"

int main(int argc, char **argv) {
  // The files' readers work while the window opens.
  const int uscita = leggi_opzioni(argc, argv);
  if (uscita == IMMAGINE) return passa_all_immagine(argv);
  if (uscita != PROSEGUI) return uscita;
  avvia_lettori(nullptr);

  // The built-in surface is in the store before the window exists, so
  // the first frame already shows it.
  inizializza_poliedro();

  const char *geometria = opzione_geometria(argc, argv);
  glutInit(&argc, argv);
  glutInitDisplayMode(MODO_FINESTRA);
  imposta_geometria(geometria);
  glutCreateWindow(TITOLO_FINESTRA);
  prepara_finestra();

  // The motion callback is bound by display, from the buttons held.
  glutDisplayFunc(display);
  glutReshapeFunc(resize);
  glutSpecialFunc(keyboard_s);
  glutKeyboardFunc(keyboard);
  glutMouseFunc(mouse);

  init();
  // The files' surfaces arrive while the main loop runs, each drawn from
  // the first frame after it; with no file, nothing is watched.
  sorveglia_dal_ciclo();
  glutMainLoop();
  return 0;
}
