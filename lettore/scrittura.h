// The records of the reader's stream, encoded in one place.
#ifndef LETTORE_SCRITTURA_H
#define LETTORE_SCRITTURA_H

#include <cstddef>
#include <string>
#include <vector>

#include "lettore.h"
#include "maglia.h"
#include "protocollo_lettore.h"

namespace lettore {

// The surface as it goes on the pipe: fitted, oriented, normalised.
struct Superficie {
  Maglia maglia;  // normals always present; colori only when colorata
  int smussato = 0;
  int colorata = 0;
  int punti_file = 0;
  int facce_file = 0;
  int semplificata = 0;
  double errore = 0;
};

// Text cut to what an error record takes: printable ASCII, one line.
std::string testo_pulito(const std::string &grezzo);

std::vector<unsigned char> record_errore(const std::string &testo);
void scrivi_errore(const Uscita &uscita, const std::string &testo);
void scrivi_superficie(const Uscita &uscita, const Superficie &s);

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

}  // namespace lettore

#endif
