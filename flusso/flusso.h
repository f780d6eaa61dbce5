// The stream a reader hands the viewer on its pipe: its records, their
// layout and the bounds of what they may hold.
//
// A mesh file is read by curvalia-lettore, a program of its own that runs
// in a process of its own, one per file. It writes a stream of records on
// its standard output: any number of progress records, then exactly one
// error, or one surface followed by the surface as it is drawn (the whole
// of it, and then its coarser level when it has one), and nothing after
// that. A record is one byte of
// kind, the length of its payload as a 32-bit count, and the payload.
// Every number is little-endian: counts are unsigned 32-bit, coordinates
// IEEE doubles, colours IEEE floats.
//
// The reader sends the surface fitted to the stream's sizes below: at most
// MAX_PUNTI_FLUSSO points and MAX_FACCE_FLUSSO faces of the corner counts
// of VERTICI_AMMESSI, wound and with normals facing into the solid like
// the built-in surface's, centred on the mean of its points and scaled to
// a radius of 1. The viewer believes none of it: decodifica.h checks every
// count, index and number before anything reaches the store.
//
// Neither program owns this header: the reader writes what it says, the
// viewer reads it, and the viewer's store must be able to hold the most it
// allows.
#ifndef FLUSSO_FLUSSO_H
#define FLUSSO_FLUSSO_H

#include <cstddef>
#include <cstdint>

namespace flusso {

// The most a surface on the wire may hold.
constexpr int MAX_PUNTI_FLUSSO = 3000;  // points
constexpr int MAX_FACCE_FLUSSO = 4000;  // faces
constexpr int MAX_VERTICI_FLUSSO = 10;  // corners of one face, and the
                                        // index slots each face carries

// The corner counts a face may have, the ones the viewer has a builder for.
constexpr int VERTICI_AMMESSI[] = {3, 4, 5, 6, 8, 10};

constexpr bool vertici_ammessi(long long n) {
  for (int ammessi : VERTICI_AMMESSI)
    if (n == ammessi) return true;
  return false;
}

// Kinds of record.
constexpr unsigned char RECORD_AVANZAMENTO = 'P';  // fase, percent: 2 bytes
constexpr unsigned char RECORD_SUPERFICIE = 'S';   // the layout below
constexpr unsigned char RECORD_ERRORE = 'E';       // one line of text
// The surface drawn, after the surface record: the whole surface first,
// which the viewer may draw as soon as it has come, then the coarser
// level, when there is one. Both have the layout of
// TESTATA_INTERA below; the viewer takes their payloads into memory of
// their own, not into the stream's buffer.
constexpr unsigned char RECORD_GROSSOLANA = 'C';
constexpr unsigned char RECORD_INTERA = 'W';

// Kind byte and payload length.
constexpr std::size_t TESTATA_RECORD = 1 + 4;
constexpr std::size_t DIMENSIONE_AVANZAMENTO = 2;
// The longest error text that is taken; a longer one is refused.
constexpr std::size_t MAX_TESTO_ERRORE = 400;

// Stages of a reader's work, as its progress records name them.
enum Fase : std::uint8_t {
  FASE_LETTURA,          // the file is read
  FASE_SALDATURA,        // identical positions are welded
  FASE_SEMPLIFICAZIONE,  // the surface is simplified to fit the store
  FASE_INVIO,            // the surface is written to the pipe
  NUMERO_FASI
};

// The surface payload, in this order:
//   head, TESTATA_SUPERFICIE bytes: uint32 npunti, nfacce, smussato (0 or
//     1), colorata (0 or 1: some face carries the file's colour),
//     punti_grezzi (the points as the file holds them), punti_file and
//     facce_file (what the file held, once welded), facce_mappa (faces
//     that named a colour-map index), facce_scartate (faces of 1 or 2
//     corners, skipped), semplificata (0 or 1); then double errore, the
//     simplification's error relative to the surface's size (0 when not
//     simplified);
//   npunti points, DIMENSIONE_PUNTO bytes each: doubles x, y, z, nx, ny,
//     nz;
//   nfacce faces, DIMENSIONE_FACCIA bytes each: uint32 nvertici, uint32
//     vertici[MAX_VERTICI_FLUSSO] (those from nvertici on are 0), uint32
//     colorata (0 or 1: the face carries the file's colour), floats r, g,
//     b (0 when the face's colorata is 0).
constexpr int CAMPI_TESTATA = 10;
constexpr std::size_t TESTATA_SUPERFICIE = CAMPI_TESTATA * 4 + 8;
constexpr std::size_t DIMENSIONE_PUNTO = 6 * 8;
constexpr std::size_t DIMENSIONE_FACCIA =
    4 + 4 * MAX_VERTICI_FLUSSO + 4 + 3 * 4;
constexpr std::size_t MAX_SUPERFICIE = TESTATA_SUPERFICIE +
                                       MAX_PUNTI_FLUSSO * DIMENSIONE_PUNTO +
                                       MAX_FACCE_FLUSSO * DIMENSIONE_FACCIA;
// A surface as it is drawn, in the same frame as the surface record's
// points (the reader maps both with one centre and one scale): the file's
// welded points, split where the surface creases or its colour changes,
// and its faces cut into triangles, with every face's own outline kept
// for its edge lines. The payload, in this order:
//   head, TESTATA_INTERA bytes: uint32 npunti, ntriangoli, nspigoli,
//     colorata (0 or 1: the points carry colours), triangoli_senza_colore
//     and spigoli_senza_colore (the first this many triangles and edges
//     take the slot's colour, the rest their points' colours; all of them
//     when colorata is 0), segni (the SEGNO_ bits below);
//   with SEGNO_TESSITURA, the images' head: uint32 ntessiture (1 to
//     MAX_TESSITURE), then for each image uint32 triangoli, larghezza and
//     altezza (its sides; 0 in the coarser level, which shows the whole
//     surface's images). The last triangles show the images, the first
//     image's triangoli of them first, then the next one's; they are
//     among the coloured ones, whose colour modulates the image; the
//     coarser level's image k is the whole surface's image k;
//   npunti positions, floats x, y, z;
//   npunti unit normals, floats x, y, z, facing into the solid as the
//     surface record's do;
//   when colorata, npunti colours, floats r, g, b from 0 to 1;
//   with SEGNO_TESSITURA, npunti texture coordinates, floats u, v: the
//     image's lower left corner at 0, 0, its upper right at 1, 1;
//   ntriangoli triangles, 3 uint32 point indices each, wound as the
//     surface record's faces;
//   nspigoli edges, 2 uint32 point indices each: every side of every face
//     of the file, once for each face it bounds;
//   with SEGNO_TESSITURA, the images in their order, each altezza rows of
//     larghezza texels of bytes r, g, b, a, its lowest row first, as GL
//     takes them.
// Its arrays are 4-byte numbers only (a texel is 4 bytes), so that the
// viewer can draw them where they lie once it has checked them.
constexpr int CAMPI_TESTATA_INTERA = 7;
constexpr std::size_t TESTATA_INTERA = CAMPI_TESTATA_INTERA * 4;
constexpr std::size_t DIMENSIONE_PUNTO_INTERO = 3 * 4 + 3 * 4;
constexpr std::size_t DIMENSIONE_COLORE_INTERO = 3 * 4;
constexpr std::size_t DIMENSIONE_TRIANGOLO = 3 * 4;
constexpr std::size_t DIMENSIONE_SPIGOLO = 2 * 4;
// What a surface as drawn is, beyond its arrays: bits of its head's segni.
// Some side of a triangle bounds no other: the surface is open, and either
// of its sides may face the viewer.
constexpr std::uint32_t SEGNO_APERTA = 1;
// The file holds points only: no triangles and no edges.
constexpr std::uint32_t SEGNO_PUNTI = 2;
// The file holds lines only: no triangles, its edges are the file's
// segments.
constexpr std::uint32_t SEGNO_LINEE = 4;
// Some triangles show the file's image.
constexpr std::uint32_t SEGNO_TESSITURA = 8;
constexpr std::uint32_t SEGNI_NOTI =
    SEGNO_APERTA | SEGNO_PUNTI | SEGNO_LINEE | SEGNO_TESSITURA;

// The images' head and sizes: at most MAX_TESSITURE images, each of
// 64 MiB at most (the reader scales a larger one down to fit).
constexpr std::uint32_t MAX_TESSITURE = 8;
constexpr std::size_t TESTATA_TESSITURE = 4;
constexpr int CAMPI_TESSITURA = 3;
constexpr std::size_t DIMENSIONE_TESSITURA = CAMPI_TESSITURA * 4;
constexpr std::uint32_t MAX_LATO_TESSITURA = 4096;
constexpr std::size_t DIMENSIONE_UV = 2 * 4;
constexpr std::size_t DIMENSIONE_TEXEL = 4;
// Texture coordinates beyond this repeat the image more often than any
// file means it.
constexpr double MAX_UV = 1e4;

// The coarser level, drawn while the surface moves when the whole one is
// slow to draw, holds at most this many triangles; a surface with no more
// than that has none.
constexpr std::uint32_t MAX_TRIANGOLI_GROSSOLANA = 100000;
// A file of points alone has a coarser level of at most this many of its
// points when it has more; lines have none.
constexpr std::uint32_t MAX_PUNTI_GROSSOLANA = 100000;

// The most progress records a stream may hold before its end.
constexpr std::size_t MAX_AVANZAMENTI = 4096;
// The most a viewer takes from one reader besides the payloads of the
// surface as drawn, which go to memory of their own; a longer stream is
// refused.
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

// The reason given for a surface without extent, by the reader that finds
// its file so and by the viewer that finds a stream so.
constexpr char TUTTI_COINCIDENTI[] = "all points coincide";

// One image of a surface as drawn, as its head on the wire says it.
struct Tessitura {
  std::uint32_t triangoli = 0, larghezza = 0, altezza = 0;
};

// The head of a whole surface or coarser level, as the wire holds it.
struct TestataIntera {
  std::uint32_t npunti, ntriangoli, nspigoli, colorata, triangoli_senza_colore,
      spigoli_senza_colore, segni;
  // The images' head, on the wire only with SEGNO_TESSITURA; all 0
  // without it.
  std::uint32_t ntessiture = 0;
  Tessitura tessiture[MAX_TESSITURE] = {};
  // Not on the wire: the triangles that show an image, all of them.
  std::uint32_t triangoli_tessuti = 0;
};

// The images' head's bytes. A count past the most is refused before
// anything else is taken, and counts here as one past it.
constexpr std::uint64_t byte_testata_tessiture(const TestataIntera &t) {
  const std::uint64_t n =
      t.ntessiture > MAX_TESSITURE ? MAX_TESSITURE + 1 : t.ntessiture;
  return TESTATA_TESSITURE + n * DIMENSIONE_TESSITURA;
}

// Image k's bytes. A side past the cap is refused before anything is
// taken; it counts here as one past the cap, which keeps the product
// within 64 bits.
constexpr std::uint64_t byte_immagine(const Tessitura &t) {
  const auto lato = [](std::uint32_t l) {
    return l > MAX_LATO_TESSITURA ? std::uint64_t(MAX_LATO_TESSITURA) + 1
                                  : std::uint64_t(l);
  };
  return lato(t.larghezza) * lato(t.altezza) * DIMENSIONE_TEXEL;
}

// All the images' bytes.
constexpr std::uint64_t byte_immagini(const TestataIntera &t) {
  std::uint64_t n = 0;
  for (std::uint32_t k = 0; k < t.ntessiture && k < MAX_TESSITURE; ++k)
    n += byte_immagine(t.tessiture[k]);
  return n;
}

// The payload's bytes for a head, in 64 bits: its counts come from the
// wire and cannot overflow here.
constexpr std::uint64_t byte_intera(const TestataIntera &t) {
  return TESTATA_INTERA + std::uint64_t(t.npunti) * DIMENSIONE_PUNTO_INTERO +
         (t.colorata ? std::uint64_t(t.npunti) * DIMENSIONE_COLORE_INTERO : 0) +
         std::uint64_t(t.ntriangoli) * DIMENSIONE_TRIANGOLO +
         std::uint64_t(t.nspigoli) * DIMENSIONE_SPIGOLO +
         (t.segni & SEGNO_TESSITURA
              ? byte_testata_tessiture(t) +
                    std::uint64_t(t.npunti) * DIMENSIONE_UV + byte_immagini(t)
              : 0);
}

// The head of a surface record, field for field as the wire holds it.
struct Testata {
  std::uint32_t npunti, nfacce, smussato, colorata, punti_grezzi, punti_file,
      facce_file, facce_mappa, facce_scartate, semplificata;
  double errore;
};

}  // namespace flusso

#endif
