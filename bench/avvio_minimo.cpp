// What any program must pay to show the surface: the viewer's window and
// OpenGL state, and the same triangles drawn once from static arrays in
// one batch.
#include "frame_minimo.h"
#include "triangoli_superficie.h"

namespace {

void disegna(void) {
  inizio_frame();
  disegna_lotto(LOTTO_SUPERFICIE);
  fine_frame();
}

}  // namespace

int main(int argc, char **argv) {
  esegui_programma(&argc, argv, disegna);
  return 0;
}
