// What a reader hands the viewer on its pipe, and how the viewer takes it.
//
// A mesh file is read by curvalia-lettore, a program of its own that runs
// in a process of its own, one per file. It writes a stream of records on
// its standard output: any number of progress records, then exactly one
// surface or one error, and nothing after it. A record is one byte of
// kind, the length of its payload as a 32-bit count, and the payload.
// Every number is little-endian: counts are unsigned 32-bit, coordinates
// IEEE doubles, colours IEEE floats.
//
// The reader sends the surface fitted to the store: at most MAX_PUNTI
// points and MAX_FACCE faces of 3, 4, 5, 6, 8 or 10 corners, wound and
// with normals facing into the solid like the built-in surface's, centred
// on the mean of its points and scaled to a radius of 1. The viewer
// believes none of it: decodifica_lettore checks every count, index and
// number before anything reaches the store.
#ifndef PROTOCOLLO_LETTORE_H
#define PROTOCOLLO_LETTORE_H

#include <cstddef>
#include <cstdint>

#include "curvalia.h"

namespace lettore {

// Kinds of record.
constexpr unsigned char RECORD_AVANZAMENTO = 'P';  // fase, percent: 2 bytes
constexpr unsigned char RECORD_SUPERFICIE = 'S';   // the layout below
constexpr unsigned char RECORD_ERRORE = 'E';       // one line of text

// Kind byte and payload length.
constexpr std::size_t TESTATA_RECORD = 1 + 4;
constexpr std::size_t DIMENSIONE_AVANZAMENTO = 2;
// The longest error text that is taken; a longer one is refused.
constexpr std::size_t MAX_TESTO_ERRORE = 400;

// Stages of a reader's work, as its progress records name them.
enum Fase : std::uint8_t {
  FASE_LETTURA,          // the library reads the file
  FASE_SALDATURA,        // identical positions are welded
  FASE_SEMPLIFICAZIONE,  // the surface is simplified to fit the store
  FASE_INVIO,            // the surface is written to the pipe
  NUMERO_FASI
};

// The surface payload, in this order:
//   head, TESTATA_SUPERFICIE bytes: uint32 npunti, nfacce, smussato (0 or
//     1), colorata (0 or 1: the faces carry the file's colours),
//     punti_file and facce_file (what the file held, once welded),
//     semplificata (0 or 1); then double errore, the simplification's
//     error relative to the surface's size (0 when not simplified);
//   npunti points, DIMENSIONE_PUNTO bytes each: doubles x, y, z, nx, ny,
//     nz;
//   nfacce faces, DIMENSIONE_FACCIA bytes each: uint32 nvertici, uint32
//     vertici[MAX_VERTICI] (those from nvertici on are 0), floats r, g, b
//     (0 when colorata is 0).
constexpr std::size_t TESTATA_SUPERFICIE = 7 * 4 + 8;
constexpr std::size_t DIMENSIONE_PUNTO = 6 * 8;
constexpr std::size_t DIMENSIONE_FACCIA = 4 + 4 * MAX_VERTICI + 3 * 4;
constexpr std::size_t MAX_SUPERFICIE = TESTATA_SUPERFICIE +
                                       MAX_PUNTI * DIMENSIONE_PUNTO +
                                       MAX_FACCE * DIMENSIONE_FACCIA;
// The most progress records a stream may hold before its end.
constexpr std::size_t MAX_AVANZAMENTI = 4096;
// The most a viewer takes from one reader; a longer stream is refused.
constexpr std::size_t MAX_FLUSSO =
    MAX_AVANZAMENTI * (TESTATA_RECORD + DIMENSIONE_AVANZAMENTO) +
    TESTATA_RECORD + MAX_SUPERFICIE;

// The reader's exit statuses. Any other status, or a signal, is a failure
// of the reader itself.
constexpr int USCITA_SUPERFICIE = 0;  // a surface was sent
constexpr int USCITA_ERRORE = 1;      // an error record was sent
constexpr int USCITA_USO = 2;         // called wrongly
constexpr int USCITA_MEMORIA = 3;     // ran out of memory

// Bounds of what is taken. The reader sends radius 1 about the origin, so
// a coordinate far beyond it, or a point normal of next to no length, is
// a fault of the reader.
constexpr double MAX_COORDINATA = 1e3;
constexpr double MIN_RAGGIO = 1e-6;
constexpr double MIN_NORMALE = 1e-9;
constexpr double MAX_NORMALE = 1e3;

struct PuntoLetto {
  double coord[3];
  double normale[3];
};

struct FacciaLetta {
  int nvertici;
  int vertici[MAX_VERTICI];
  float rgb[3];
};

// A surface as a reader sent it, once every part of it has been checked.
struct SuperficieLetta {
  int npunti;
  int nfacce;
  int smussato;
  int colorata;
  int punti_file;
  int facce_file;
  int semplificata;
  double errore;
  PuntoLetto punti[MAX_PUNTI];
  FacciaLetta facce[MAX_FACCE];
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

// The last complete progress record of a stream that may still be
// growing. Returns false when there is none yet.
bool ultimo_avanzamento(const unsigned char *dati, std::size_t n, int &fase,
                        int &percento);

}  // namespace lettore

#endif
