// The viewer's start-up with the store full and no reader: slots 1 to 3
// declared, where the viewer declares its files' surfaces, from tori of
// the counts a reader leaves of a 1M-triangle file, and the viewer's own
// frame. What the viewer must hold and draw for three such files, without
// what reading them costs it.
#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "frame_minimo.h"
#include "toro_letto.h"

namespace {

flusso::SuperficieLetta toro_letto;

void riempi(void) {
  riempi_store(toro_letto);
}

}  // namespace

int main(int argc, char **argv) {
  prepara_toro_letto(toro_letto);
  inizializza_poliedro();
  esegui_programma(&argc, argv, display, riempi);
  return 0;
}
