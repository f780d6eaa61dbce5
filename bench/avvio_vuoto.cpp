// The viewer's window and OpenGL state, cleared and shown, nothing drawn.
#include "frame_minimo.h"

namespace {

void disegna(void) {
  inizio_frame();
  fine_frame();
}

}  // namespace

int main(int argc, char **argv) {
  esegui_programma(&argc, argv, disegna);
  return 0;
}
