// Handing a picture's command line on to the program that draws it.
#include "programma_immagine.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "funzioni_lettori.h"

int passa_all_immagine(char **argv) {
  char percorso[PATH_MAX], motivo[512];
  if (!trova_programma(NOME_PROGRAMMA_IMMAGINE, percorso, sizeof percorso,
                       motivo, sizeof motivo)) {
    std::fprintf(stderr, "curvalia: no picture: %s\n", motivo);
    return 1;
  }
  execv(percorso, argv);
  std::fprintf(stderr, "curvalia: no picture: %s: %s\n", percorso,
               std::strerror(errno));
  return 1;
}
