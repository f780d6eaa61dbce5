// The verdicts of a run, one line each, and their count at the end.
#ifndef E2E_ESITO_H
#define E2E_ESITO_H

#include <string>

// Prints "ok   CHECK" or "FAIL CHECK: DETAIL" and counts the verdict.
bool verifica(bool condizione, const std::string &controllo,
              const std::string &dettaglio = "");
// A failure outside any check, such as a tool that did not run.
void fallisce(const std::string &controllo, const std::string &dettaglio);
// Prints "N checks, M failed"; true when none failed.
bool riepilogo(void);

#endif
