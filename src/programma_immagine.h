// The program that draws pictures without a window, curvalia-immagine:
// the viewer hands it the command line of --output and --thumbnail, so
// that the window's program links no off-screen GL and no PNG writer and
// starts as it does without them.
#ifndef PROGRAMMA_IMMAGINE_H
#define PROGRAMMA_IMMAGINE_H

constexpr char NOME_PROGRAMMA_IMMAGINE[] = "curvalia-immagine";

// Runs curvalia-immagine, found as the reader is, in place of this
// process, with the same argv. Returns only when it cannot, with a line
// on stderr, and the status to exit with.
int passa_all_immagine(char **argv);

#endif
