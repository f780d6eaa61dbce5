// The viewer's window and OpenGL state, cleared and shown, nothing drawn.
#include <GL/glut.h>

#include "curvalia.h"
#include "frame_minimo.h"

namespace {

void disegna(void) {
  inizio_frame();
  fine_frame();
}

}  // namespace

int main(int argc, char **argv) {
  apri_finestra(&argc, argv);
  glutDisplayFunc(disegna);
  init();  // the program's own OpenGL state
  glutMainLoop();
  return 0;
}
