// The window's title.
#include "funzioni_titolo.h"

#include <GL/glut.h>

#include <cstdio>

#include "vista.h"

void aggiorna_titolo(void) {
  char titolo[64];
  if (file_in_caricamento > 0)
    std::snprintf(titolo, sizeof titolo, "%s - loading %d %s", TITOLO_FINESTRA,
                  file_in_caricamento,
                  file_in_caricamento == 1 ? "file" : "files");
  else
    std::snprintf(titolo, sizeof titolo, "%s", TITOLO_FINESTRA);
  glutSetWindowTitle(titolo);
}
