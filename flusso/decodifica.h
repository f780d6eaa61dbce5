// How the viewer takes a reader's stream: nothing of it is believed until
// every count, index and number has been checked.
#ifndef FLUSSO_DECODIFICA_H
#define FLUSSO_DECODIFICA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flusso.h"

namespace flusso {

struct PuntoLetto {
  double coord[3];
  double normale[3];
};

struct FacciaLetta {
  int nvertici;
  int vertici[MAX_VERTICI_FLUSSO];
  int colorata;  // 1: rgb is the file's colour of the face
  float rgb[3];
};

// A surface as a reader sent it, once every part of it has been checked.
struct SuperficieLetta {
  int npunti;
  int nfacce;
  int smussato;
  int colorata;
  int punti_grezzi;
  int punti_file;
  int facce_file;
  int facce_mappa;
  int facce_scartate;
  int semplificata;
  double errore;
  PuntoLetto punti[MAX_PUNTI_FLUSSO];
  FacciaLetta facce[MAX_FACCE_FLUSSO];
};

// What a whole stream comes to.
enum Esito {
  ESITO_SUPERFICIE,  // a valid surface, now in the SuperficieLetta
  ESITO_ERRORE,      // the reader reported an error, now in motivo
  ESITO_RIFIUTATO    // the stream is malformed; motivo says how
};

// Decodes the whole stream of one reader. Writes the surface only when it
// returns ESITO_SUPERFICIE; otherwise writes one line (no newline, only
// printable ASCII) into motivo, of at most dimensione - 1 characters.
Esito decodifica_lettore(const unsigned char *dati, std::size_t n,
                         SuperficieLetta &superficie, char *motivo,
                         std::size_t dimensione);

// The surface as it is drawn, checked, where its payload lies.
struct InteraLetta {
  TestataIntera testata;
  const float *posizioni;          // x, y, z of every point
  const float *normali;            // x, y, z of every point
  const float *colori;             // r, g, b of every point; null: none
  const float *uv;                 // u, v of every point; null: none
  const std::uint32_t *triangoli;  // 3 a triangle
  const std::uint32_t *spigoli;    // 2 an edge
  // Each image's texels, as its testata.tessiture gives their sides; null:
  // none (the coarser level's images are the whole surface's).
  const unsigned char *immagini[MAX_TESSITURE];
};

// Checks the payload of a RECORD_GROSSOLANA or RECORD_INTERA record (tipo),
// n bytes at dati, which must be 4-byte aligned, and brings its numbers to
// the machine's byte order in place. On true, intera points into dati;
// otherwise one line into motivo as decodifica_lettore writes it.
bool decodifica_intera(unsigned char tipo, unsigned char *dati, std::size_t n,
                       InteraLetta &intera, char *motivo,
                       std::size_t dimensione);

// How a stream's bytes are sorted while they arrive: the records up to
// and including the surface or error stay in the stream's buffer, the
// payloads of the surface as drawn go to memory of their own. All zero
// at the stream's start.
struct Smistamento {
  std::size_t visti;        // bytes of the buffer walked, whole records
  bool finale;              // the surface or error record was walked
  bool superficie;          // ... and it was the surface
  int grandi;               // records of the surface as drawn begun
  unsigned char tipo;       // the one begun last
  std::uint32_t lunghezza;  // its payload's length
};

enum PassoSmistamento {
  SMISTA_ATTENDI,  // nothing more to do until more bytes arrive
  SMISTA_GRANDE,   // the head of a record of the surface as drawn is whole
                   // at visti: its payload, lunghezza bytes, starts after it
  SMISTA_RIFIUTA   // such a head stands where the stream allows none
};

// Walks the whole records of buf[0, n) from s.visti on. On SMISTA_GRANDE,
// s.tipo and s.lunghezza name the record, whose head is at s.visti; the
// caller takes the payload elsewhere, drops head and payload from the
// buffer, and calls again for what follows. On SMISTA_RIFIUTA, motivo
// says why.
PassoSmistamento smista(const unsigned char *buf, std::size_t n, Smistamento &s,
                        char *motivo, std::size_t dimensione);

// A whole stream in memory, as the tests and the fuzz targets hold it,
// sorted as the viewer sorts it while it arrives: the stream's buffer
// (copied into buffer) and the payloads of the coarser level and of the
// whole surface (pointers into dati, or null with length 0). False with
// motivo when the stream puts such a record where none may stand, or
// ends inside one.
struct FlussoSmistato {
  std::vector<unsigned char> buffer;
  const unsigned char *grossolana = nullptr;
  std::size_t n_grossolana = 0;
  const unsigned char *intera = nullptr;
  std::size_t n_intera = 0;
};
bool smista_tutto(const unsigned char *dati, std::size_t n, FlussoSmistato &f,
                  char *motivo, std::size_t dimensione);

// The last complete progress record of a stream that may still be
// growing. Returns false when there is none yet.
bool ultimo_avanzamento(const unsigned char *dati, std::size_t n, int &fase,
                        int &percento);

}  // namespace flusso

#endif
