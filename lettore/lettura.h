// Mesh files into one plain polygon mesh: OFF and PLY through readers of
// the reader's own, every other format through Assimp, every mesh of
// every node in it with the node's transform applied.
#ifndef LETTORE_LETTURA_H
#define LETTORE_LETTURA_H

#include <cstddef>

#include "maglia.h"
#include "scrittura.h"

namespace lettore {

// Throw ErroreFile with the reason when the file cannot give a surface.
// Normals come only when every mesh has them; colours only when the file
// tells faces apart by colour.
Maglia leggi_percorso(const char *percorso, flusso::Avanzamento &avanzamento);
Maglia leggi_byte(const unsigned char *dati, std::size_t n,
                  const char *estensione, flusso::Avanzamento &avanzamento);

// The same bytes through Assimp whatever their format, as the tests
// compare the readers of our own with it.
Maglia leggi_byte_libreria(const unsigned char *dati, std::size_t n,
                           const char *estensione,
                           flusso::Avanzamento &avanzamento);

// Waits until the library's memory of the last file read is freed, which
// goes on beside the stages after the reading.
void fine_liberazione();

}  // namespace lettore

#endif
