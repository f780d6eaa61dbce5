#include "gl_finestra.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "curvalia.h"
#include "vista.h"

namespace {

int finestra = 0;

// freeglut insists on a display callback; the tests draw by calling
// display() themselves, so GLUT's own redisplays draw nothing.
void nessun_disegno(void) {}
void nessun_ridimensionamento(int, int) {}

class FinestraGL : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char nome[] = "curvalia-test";
    static char *argv[] = {nome, nullptr};
    glutInit(&argc, argv);
    // The program's window, single-buffered (see gl_finestra.h).
    glutInitDisplayMode((MODO_FINESTRA & ~GLUT_DOUBLE) | GLUT_SINGLE);
    glutInitWindowSize(LARGHEZZA_FINESTRA, ALTEZZA_FINESTRA);
    glutInitWindowPosition(POSIZIONE_FINESTRA_X, POSIZIONE_FINESTRA_Y);
    finestra = glutCreateWindow(TITOLO_FINESTRA);
    glutDisplayFunc(nessun_disegno);
    glutReshapeFunc(nessun_ridimensionamento);
    init();
    pompa_eventi(20);
  }
};

[[maybe_unused]] ::testing::Environment *const ambiente =
    ::testing::AddGlobalTestEnvironment(new FinestraGL);

}  // namespace

void pompa_eventi(int volte) {
  for (int i = 0; i < volte; i++) glutMainLoopEvent();
}

int finestra_di_prova(void) {
  return finestra;
}
