// The viewer's side of a surface read from a file: where it goes beside
// the built-in surface, in which colour, and its declaration into a slot
// through the same builders as the built-in one.
#ifndef FUNZIONI_FILE_H
#define FUNZIONI_FILE_H

#include <cstddef>

#include "decodifica.h"

// The declared centre of slot 1, 2 or 3 for the window's size now
// (screen_width, screen_height): a row along x beside slot 0, at the
// height of slot 0's centre, where the window is wide enough; otherwise
// slot 3 behind and above slot 0; in a window much taller than wide, all
// three above it and further back. Far enough apart that no two objects
// nor their shadows meet, nor any object shows over another, whatever
// their turn, and all of them in view at start, in any window from
// 400 x 300 up, however tall.
void posizione_slot(int slot, double centro[3]);

// The palette letter of every face of slot 1, 2 or 3 when its file gives no
// colours; never slot 0's green.
char lettera_slot(int slot);

// Declares the surface into slot 1, 2 or 3 and finishes the slot: its
// points scaled so that its radius equals slot 0's (slot 0 is finished
// first) and moved to the slot's place, each face through the builder of
// its corner count, coloured by the slot's letter or, for a face the file
// gave a colour, by that colour exactly (LETTERA_PROPRIA), through every
// key and transparency. The surface has been checked by
// flusso::decodifica_lettore.
void dichiara_superficie(int slot, const flusso::SuperficieLetta &superficie);

// One line on stderr about the file of slot 1, 2 or 3, "curvalia: slot N:
// NAME: " and then the text that formato makes, written at once so that
// nothing a reader writes can fall within it.
void riga_slot(int slot, const char *nome, const char *formato, ...)
    __attribute__((format(printf, 3, 4)));

// The same line, without its line end, into riga (dimensione bytes, cut to
// fit), for a line printed later.
void componi_riga_slot(char *riga, std::size_t dimensione, int slot,
                       const char *nome, const char *formato, ...)
    __attribute__((format(printf, 5, 6)));

// The one line on stderr that says what slot 1, 2 or 3 now shows: the
// file's name, what it held (its points as written and once merged, its
// faces and the triangles the store cut them into), whether it is drawn
// whole (intera) and what the store holds of it when it was simplified,
// or why it is not drawn whole (non_intera, "" when its reader sent no
// whole surface) and what it was simplified to, and the faces that gave
// a colour index and no colour map or had 1 or 2 corners.
void riferisci_superficie(int slot, const char *nome,
                          const flusso::SuperficieLetta &superficie,
                          bool intera, const char *non_intera);

// What that line says after "curvalia: slot N: NAME: ", into testo
// (dimensione bytes, cut to fit).
void riassunto_superficie(const flusso::SuperficieLetta &superficie,
                          bool intera, const char *non_intera, char *testo,
                          std::size_t dimensione);

// The same for a file of points or lines alone, whose whole surface,
// when drawn (intera not null), says which it is: its points and lines,
// or, when it is not drawn whole, its points, why (non_intera), and that
// the store's box stands in for them. False, with testo untouched, for a
// file with faces.
bool riassunto_senza_facce(const flusso::SuperficieLetta &superficie,
                           const flusso::TestataIntera *intera,
                           const char *non_intera, char *testo,
                           std::size_t dimensione);

#endif
