// The records of a reader's stream, encoded in one place.
#ifndef FLUSSO_SCRITTURA_H
#define FLUSSO_SCRITTURA_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flusso.h"

namespace flusso {

// Where the records go: the pipe in the reader, a buffer in tests.
using Uscita = std::function<void(const unsigned char *, std::size_t)>;

// A surface as the writer takes it: the head's counts and flags, and
// arrays the writer only reads. The head's npunti and nfacce give the
// arrays' lengths.
struct SuperficieDaInviare {
  Testata testata;
  const double *posizioni;     // x, y, z of every point
  const double *normali;       // x, y, z of every point
  const std::uint32_t *inizi;  // face f: angoli[inizi[f]] to [inizi[f + 1]]
  const std::uint32_t *angoli;
  const unsigned char *colorate;  // 1 for a face with colour, or null: none
  const float *colori;            // r, g, b of every face; read where colorata
};

// The surface as it is drawn, as the writer takes it: the head's counts
// give the arrays' lengths; colori is read only when the head's colorata
// is 1, uv and immagine only with its SEGNO_TESSITURA.
struct InteraDaInviare {
  TestataIntera testata;
  const float *posizioni;          // x, y, z of every point
  const float *normali;            // x, y, z of every point
  const float *colori;             // r, g, b of every point
  const std::uint32_t *triangoli;  // 3 a triangle
  const std::uint32_t *spigoli;    // 2 an edge
  const float *uv = nullptr;       // u, v of every point
  // Each image's texels, as the head's tessiture give their sides.
  const unsigned char *const *immagini = nullptr;
};

// Text as an error record takes it: one line of printable ASCII, of at most
// MAX_TESTO_ERRORE bytes. Line ends and tabs become blanks (and at the end
// go), every other byte outside printable ASCII an escape (\0, \x1b, two
// escapes for a two-byte UTF-8 letter); a longer text keeps its start and
// ends in "...", cut between two bytes' renderings.
std::string testo_pulito(const std::string &grezzo);

std::vector<unsigned char> record_errore(const std::string &testo);
std::vector<unsigned char> record_superficie(const SuperficieDaInviare &s);
void scrivi_errore(const Uscita &uscita, const std::string &testo);
void scrivi_superficie(const Uscita &uscita, const SuperficieDaInviare &s);
// A coarser level (RECORD_GROSSOLANA) or the whole surface (RECORD_INTERA),
// written piece by piece, never copied whole. False, with nothing
// written, when its payload is more than a record's length can count.
bool scrivi_intera(const Uscita &uscita, unsigned char tipo,
                   const InteraDaInviare &s);

// Progress records, one when a stage starts and one whenever its percent
// changes, within the stream's budget.
class Avanzamento {
 public:
  explicit Avanzamento(const Uscita &uscita) : uscita_(uscita) {}
  void segna(Fase fase, int percento);

 private:
  const Uscita &uscita_;
  int fase_ = -1;
  int percento_ = -1;
  std::size_t inviati_ = 0;
};

}  // namespace flusso

#endif
