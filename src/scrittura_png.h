// The picture as a PNG file, written whole or not at all.
#ifndef SCRITTURA_PNG_H
#define SCRITTURA_PNG_H

#include <cstddef>

// Whether a picture could be written at percorso, asked before any work:
// its folder exists and can be written in, and percorso is no folder.
// False with why in motivo.
bool uscita_scrivibile(const char *percorso, char *motivo,
                       std::size_t dimensione);

// Writes the larghezza x altezza picture, RGBA pixels in rows from the
// bottom up as GL reads them, to percorso: RGBA with con_alfa, otherwise
// RGB with the alpha left out. The file is written beside percorso under
// a name of its own, flushed to the disk and renamed over percorso, so
// that percorso is either as it was or the whole picture, never a part of
// one. False with why in motivo; nothing is left behind then.
bool scrivi_png(const char *percorso, int larghezza, int altezza, bool con_alfa,
                const unsigned char *pixel, char *motivo,
                std::size_t dimensione);

#endif
