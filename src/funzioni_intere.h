// The surfaces drawn for the files: for each file slot, the whole surface
// its reader sent, and a coarser level of it, beside the store's proxy.
//
// The store holds a proxy of every file, within its capacities, and every
// operation on a slot runs on it: selection, the transforms and their
// pivot, the reset, the colours. What the window shows of a file slot is
// drawn from here instead, from vertex arrays: the file's own triangles
// under the proxy's own matrice, so that every turn, scale, move and reset
// moves it exactly as it moves the proxy. Each level's memory is allocated
// once, when its record arrives, and kept until the slot gives it up.
#ifndef FUNZIONI_INTERE_H
#define FUNZIONI_INTERE_H

#include <cstddef>

#include "decodifica.h"

// The most that the surfaces drawn may take together: this, or a quarter
// of the machine's physical memory if that is less. Each file gets an
// even share of it.
constexpr unsigned long long MAX_MEMORIA_SUPERFICI = 2ull << 30;
unsigned long long memoria_superfici(void);

// While the surfaces move, a frame drawn whole that took longer than this
// (ms) has the frames after it drawn from the coarser levels; this long
// after the last move (ms), the frame is drawn whole again.
constexpr double BUDGET_FRAME_MS = 30.0;
constexpr int RITORNO_INTERO_MS = 250;

// A file of points or lines alone is drawn as such, unlit: its points
// this many pixels across, its lines this many wide, enough to be seen
// against the floor on a software rasteriser.
constexpr float LATO_PUNTO = 3.0f;
constexpr float SPESSORE_LINEA = 2.0f;

enum Livello { LIVELLO_GROSSOLANO, LIVELLO_INTERO, NUMERO_LIVELLI };

// The level a record of the stream carries.
Livello livello_del_record(unsigned char tipo);

// Room for n bytes of the payload of one level of the slot's surface, at
// most quota for the slot's levels together. Null with why in motivo (one
// line) when n passes what is left of the quota or cannot be had.
unsigned char *prepara_livello(int slot, Livello livello, std::size_t n,
                               unsigned long long quota, char *motivo,
                               std::size_t dimensione);

// Checks a level whose payload has all arrived (flusso::decodifica_intera).
// False, with the level given up and why in motivo, when it is malformed;
// a level accepted already stays so.
bool accetta_livello(int slot, Livello livello, char *motivo,
                     std::size_t dimensione);

// Gives up every level of the slot: it is drawn from the store again.
void scarta_livelli(int slot);

// The level as checked, or null when the slot has none accepted.
const flusso::InteraLetta *livello_letto(int slot, Livello livello);

// Where the reader's frame goes in the slot's declared coordinates: the
// declaration of the proxy, q = distanza * (centro + fattore * (p -
// media)), for every level alike.
void colloca_livelli(int slot, const double centro[3], double fattore,
                     const double media[3]);

// Whether display draws the slot from here rather than from the store.
bool disegnata_da_livelli(int slot);

// The level each slot is drawn at in the frame about to be drawn: the
// coarser one while any object moves and the last frame drawn whole was
// slow, else the whole one. Arms the timer that draws the frame whole
// again once the moving stops.
void scegli_livelli(void);

// The slot as display draws one from the store: its faces lit, their
// shadow on the floor while ombra is 1, their edge lines while bordi is 1.
void disegna_da_livelli(int slot);

// The frame just shown took ms milliseconds, from its clear to its swap.
void misura_frame(double ms);

// Every slot's levels given up and the frames' record cleared, as at
// start.
void azzera_livelli(void);

// The level slot was drawn at in the last frame.
Livello livello_disegnato(int slot);

#endif
