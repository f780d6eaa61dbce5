/*
 * Prints each verdict at once and keeps two running counts, from which riepilogo makes the closing
 * line and the run's result.
 */
#include "esito.h"

#include <cstdio>

namespace {

int fallimenti = 0;
int verifiche = 0;

}  // namespace

// Leaves verifiche alone, so a direct call can bring the failures above the checks: "0 checks, 1
// failed".
void fallisce(const std::string &controllo, const std::string &dettaglio) {
  fallimenti++;
  std::printf("FAIL %s: %s\n", controllo.c_str(), dettaglio.c_str());
  std::fflush(stdout);
}

bool verifica(bool condizione, const std::string &controllo,
              const std::string &dettaglio) {
  verifiche++;
  if (condizione) {
    std::printf("ok   %s\n", controllo.c_str());
    std::fflush(stdout);
  } else {
    fallisce(controllo, dettaglio);
  }
  return condizione;
}

bool riepilogo(void) {
  std::printf("%d checks, %d failed\n", verifiche, fallimenti);
  return fallimenti == 0;
}
