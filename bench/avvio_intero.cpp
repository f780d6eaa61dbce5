// The viewer's start-up with a 10M-triangle surface drawn whole in slot 1
// and no reader: the proxy of toro_letto declared as the viewer declares
// a file's, and the surface as drawn a reader would send of a 10M-triangle
// torus, its whole surface and a coarser level of 100 000 triangles,
// given to the slot as the viewer takes them from the stream; then the
// viewer's own frame. What the viewer must hold and draw for such a file,
// without what reading it costs.
#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "frame_minimo.h"
#include "slot_intero.h"
#include "toro_letto.h"

namespace {

flusso::SuperficieLetta toro_letto;

void riempi(void) {
  dichiara_superficie(1, toro_letto);
  dai_toro(1, LIVELLO_GROSSOLANO, toro_come_letto(250, 200));
  dai_toro(1, LIVELLO_INTERO, toro_come_letto(5000, 1000));
  colloca(1, collocazione_del_proxy(1, toro_letto));
}

}  // namespace

int main(int argc, char **argv) {
  prepara_toro_letto(toro_letto);
  inizializza_poliedro();
  esegui_programma(&argc, argv, display, riempi);
  return 0;
}
