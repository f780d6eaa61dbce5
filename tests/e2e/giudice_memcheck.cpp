// Judges memcheck's XML report of a session of the program:
//
//   giudice_memcheck REPORT PROGRAM
//
// Every error memcheck kept (the suppressed ones are not in the report) is
// listed; the run fails when the report is not whole, or when an error's
// stack passes through PROGRAM, the program's own code. Errors wholly in
// the libraries under it (the GL driver, the loader) are the libraries'.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "esito.h"
#include "rapporto_memcheck.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: giudice_memcheck REPORT PROGRAM\n");
    return 2;
  }
  std::ifstream f(argv[1]);
  std::stringstream s;
  s << f.rdbuf();
  const RapportoMemcheck r = leggi_rapporto(s.str(), argv[2]);
  verifica(r.completo, "memcheck wrote its whole report", argv[1]);
  for (const ErroreMemcheck &e : r.errori)
    std::printf("memcheck %s:%s%s\n", e.tipo.c_str(), e.cima.c_str(),
                e.nostro ? "  <- reaches the program" : "  (driver only)");
  std::printf(
      "memcheck: %zu errors reported, %d reach the program, "
      "%d driver reports suppressed\n",
      r.errori.size(), r.nostri(), r.soppressi);
  verifica(r.nostri() == 0, "memcheck finds no error that reaches the program",
           std::to_string(r.nostri()) + " errors");
  return riepilogo() ? 0 : 1;
}
