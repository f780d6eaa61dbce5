// The reader's entry points: one mesh file in, the record stream of
// flusso.h out. The program calls them on its standard output;
// the tests and the fuzz targets call them on a buffer.
#ifndef LETTORE_LETTORE_H
#define LETTORE_LETTORE_H

#include <cstddef>

#include "raddrizzamento.h"
#include "scrittura.h"

namespace lettore {

// Reads the mesh file open on fd, which the user named nome, and writes the
// whole record stream to uscita (the pipe in the program, a buffer in
// tests); the files it names are opened only beneath the folder open on
// cartella (-1: none is), and nome never. Returns the exit status
// (USCITA_SUPERFICIE or USCITA_ERRORE, or USCITA_MEMORIA after an allocation
// failed and its error was sent). After the surface come the coarser level
// and the whole surface as drawn, or as much of them as can be made. The
// file's axis alto stands upright: by default the one its format holds up.
int leggi_file(int fd, int cartella, const char *nome,
               const flusso::Uscita &uscita, Alto alto = ALTO_DEL_FORMATO);

// The same from bytes in memory, the format named by its extension
// ("off", "obj", "ply", "stl", ...), as the fuzz target feeds it.
int leggi_memoria(const unsigned char *dati, std::size_t n,
                  const char *estensione, const flusso::Uscita &uscita,
                  Alto alto = ALTO_DEL_FORMATO);

// Whether the reading under way has sent its surface record: from then on
// the stream takes no error record, and a reader that runs out of memory
// ends with the surface it sent (USCITA_SUPERFICIE).
bool superficie_inviata();

}  // namespace lettore

#endif
