// A file slot given its surface as drawn the way the viewer takes it from
// a reader's stream, with no reader: each level's payload written into
// the memory the viewer keeps it in, checked by the stream's own check,
// and placed where the slot's proxy was declared.
#ifndef BENCH_SLOT_INTERO_H
#define BENCH_SLOT_INTERO_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curvalia.h"
#include "decodifica.h"
#include "funzioni_file.h"
#include "funzioni_inserimento.h"
#include "funzioni_intere.h"
#include "toro_intero.h"

// Where dichiara_superficie put the proxy letta of the slot, for
// colloca_livelli.
struct Collocazione {
  double centro[3], media[3], fattore;
};

inline Collocazione collocazione_del_proxy(int slot,
                                           const flusso::SuperficieLetta &l) {
  Collocazione c;
  double raggio;
  posizione_slot(slot, c.centro);
  centro_e_raggio(l.punti, l.npunti, c.media, raggio);
  c.fattore = ElencoPoliedri[0].raggio / raggio;
  return c;
}

inline void colloca(int slot, const Collocazione &c) {
  colloca_livelli(slot, c.centro, c.fattore, c.media);
}

[[noreturn]] inline void livello_rifiutato(const char *motivo) {
  std::fprintf(stderr, "the level is refused: %s\n", motivo);
  std::exit(1);
}

// Room for the level's n bytes within the viewer's budget for surfaces.
inline unsigned char *memoria_livello(int slot, Livello livello,
                                      std::size_t n) {
  char motivo[256];
  unsigned char *dove = prepara_livello(slot, livello, n, memoria_superfici(),
                                        motivo, sizeof motivo);
  if (dove == nullptr) livello_rifiutato(motivo);
  return dove;
}

inline void controlla_livello(int slot, Livello livello) {
  char motivo[256];
  if (!accetta_livello(slot, livello, motivo, sizeof motivo))
    livello_rifiutato(motivo);
}

// The torus t as the slot's level, written in place.
inline void dai_toro(int slot, Livello livello, const Toro &t) {
  scrivi_toro_intero(t, memoria_livello(slot, livello, byte_toro_intero(t)));
  controlla_livello(slot, livello);
}

// The payload p as the slot's level, copied in.
inline void dai_payload(int slot, Livello livello, const unsigned char *p,
                        std::size_t n) {
  std::memcpy(memoria_livello(slot, livello, n), p, n);
  controlla_livello(slot, livello);
}

#endif
