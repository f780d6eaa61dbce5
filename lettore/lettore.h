// The reader's entry points: one mesh file in, the record stream of
// protocollo_lettore.h out. The program calls them on its standard output;
// the tests and the fuzz targets call them on a buffer.
#ifndef LETTORE_LETTORE_H
#define LETTORE_LETTORE_H

#include <cstddef>
#include <functional>

namespace lettore {

// Where the records go: the pipe in the program, a buffer in tests.
using Uscita = std::function<void(const unsigned char *, std::size_t)>;

// Reads the mesh file at percorso and writes the whole record stream to
// uscita; returns the exit status (USCITA_SUPERFICIE or USCITA_ERRORE, or
// USCITA_MEMORIA after an allocation failed and its error was sent).
int leggi_file(const char *percorso, const Uscita &uscita);

// The same from bytes in memory, the format named by its extension
// ("off", "obj", "ply", "stl", ...), as the fuzz target feeds it.
int leggi_memoria(const unsigned char *dati, std::size_t n,
                  const char *estensione, const Uscita &uscita);

}  // namespace lettore

#endif
