// What the tests of opening files share: the lines of what the viewer
// wrote, and whether every process the readers started is gone.
#ifndef SUPPORTO_LETTORI_H
#define SUPPORTO_LETTORI_H

#include <string>
#include <vector>

// The lines of testo, the last one also when no newline ends it.
std::vector<std::string> righe(const std::string &testo);

// True once no child is left, running or unreaped, within two seconds. A
// test that has made itself the subreaper of whatever its readers start
// sees here a reader's own child that outlived it too.
bool nessun_figlio(void);

#endif
