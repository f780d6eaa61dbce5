// curvalia-immagine: the viewer's frame, or a file's thumbnail, drawn
// without a window into a PNG picture. The viewer hands it the command
// line of --output and --thumbnail.
#include <cstdio>

#include "funzioni_immagine.h"
#include "funzioni_riga_di_comando.h"

int main(int argc, char **argv) {
  const int esito = leggi_opzioni(argc, argv);
  if (esito == IMMAGINE) return disegna_immagine();
  if (esito == PROSEGUI) {
    std::fprintf(stderr,
                 "curvalia: neither --output nor --thumbnail: no picture\n");
    return 2;
  }
  return esito;
}
