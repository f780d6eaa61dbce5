// Memcheck's XML report, read for what the memcheck test judges: each
// error it kept and whether its stacks reach the program's own code, and
// how many reports the suppressions hid.
#ifndef E2E_RAPPORTO_MEMCHECK_H
#define E2E_RAPPORTO_MEMCHECK_H

#include <string>
#include <vector>

struct ErroreMemcheck {
  std::string tipo;  // memcheck's kind, e.g. "InvalidRead"
  std::string cima;  // the function (or object) of the first four frames
  bool nostro = false;
};

struct RapportoMemcheck {
  // Read to its closing tag: memcheck finished writing it.
  bool completo = false;
  std::vector<ErroreMemcheck> errori;
  int soppressi = 0;
  int nostri(void) const;
};

// The report in xml; an error is the program's own when a frame of any of
// its stacks lies in the executable eseguibile (compared as real paths).
RapportoMemcheck leggi_rapporto(const std::string &xml,
                                const std::string &eseguibile);

#endif
