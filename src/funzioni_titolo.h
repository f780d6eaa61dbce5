// The window's title, which says when files are still loading.
#ifndef FUNZIONI_TITOLO_H
#define FUNZIONI_TITOLO_H

// Files still loading, which the title counts; 0 when none is.
extern int file_in_caricamento;

// Sets the current window's title: "Curvalia", and while any file is
// loading " - loading 1 file" or " - loading N files" after it. Needs a
// window.
void aggiorna_titolo(void);

#endif
