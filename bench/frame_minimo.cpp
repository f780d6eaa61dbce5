/*
 * Opens the window, then hands control to GLUT, whose display callback can send a whole Lotto in
 * immediate mode as one or two glBegin/glEnd pairs.
 */
#include "frame_minimo.h"

#include <GL/glut.h>

#include "curvalia.h"
#include "vista.h"

namespace {

// primo and quanti count vertices, not triangles; call it only between glBegin and glEnd.
void invia(const Lotto &lotto, int primo, int quanti, bool normali) {
  for (int i = primo; i < primo + quanti; i++) {
    if (normali)
      glNormal3f(lotto.normali[i][0], lotto.normali[i][1], lotto.normali[i][2]);
    glVertex3f(lotto.vertici[i][0], lotto.vertici[i][1], lotto.vertici[i][2]);
  }
}

}  // namespace

void apri_finestra(int *argc, char **argv) {
  glutInit(argc, argv);
  glutInitDisplayMode(MODO_FINESTRA);
  glutInitWindowSize(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
  glutInitWindowPosition(POSIZIONE_FINESTRA_X, POSIZIONE_FINESTRA_Y);
  glutCreateWindow(TITOLO_FINESTRA);
}

void esegui_programma(int *argc, char **argv, void (*disegna)(void),
                      void (*prima_del_ciclo)(void)) {
  apri_finestra(argc, argv);
  glutDisplayFunc(disegna);
  // Needs the window just opened, since OpenGL calls require a current context.
  init();
  if (prima_del_ciclo) prima_del_ciclo();
  glutMainLoop();
}

void disegna_lotto(const Lotto &lotto) {
  // First vertex of each later group: with 2 faces and 2 shadows, shadows start at 6 and lines at
  // 12.
  const int ombre = 3 * lotto.facce, linee = ombre + 3 * lotto.ombre;
  glBegin(GL_TRIANGLES);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
               lotto.materiale_faccia);
  invia(lotto, 0, 3 * lotto.facce, true);
  if (lotto.ombre > 0) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
                 lotto.materiale_ombra);
    invia(lotto, ombre, 3 * lotto.ombre, true);
  }
  glEnd();
  // With no lines, materiale_bordo is never read, so it may be null.
  if (lotto.linee == 0) return;
  glBegin(GL_LINES);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE,
               lotto.materiale_bordo);
  invia(lotto, linee, 2 * lotto.linee, false);
  glEnd();
}
