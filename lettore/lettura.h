// Mesh files into one plain polygon mesh: OFF, PLY, STL and OBJ through
// readers of the reader's own, every other format through Assimp, every mesh of
// every node in it with the node's transform applied.
#ifndef LETTORE_LETTURA_H
#define LETTORE_LETTURA_H

#include <cstddef>

#include "maglia.h"
#include "raddrizzamento.h"
#include "scrittura.h"

namespace lettore {

// Throw ErroreFile with the reason when the file cannot give a surface:
// the library's own, its last error logged, when it hands over a scene
// that holds no mesh because it dropped what it could not read.
// Normals come only when every mesh has them; colours only when the file
// tells faces apart by colour.
//
// The file open on fd, read whole: nome is the name the user gave it, for
// its format and for the files it names, which are opened only beneath the
// folder open on cartella (-1: none is). nome itself is never opened.
// The surface comes turned so that the axis alto stands upright (see
// alto_del_file).
Maglia leggi_aperto(int fd, int cartella, const char *nome,
                    flusso::Avanzamento &avanzamento, Alto alto);
// Bytes in memory, the format named by their extension; no other file
// is opened.
Maglia leggi_byte(const unsigned char *dati, std::size_t n,
                  const char *estensione, flusso::Avanzamento &avanzamento,
                  Alto alto);
// What both come to: the main file's bytes, as every reader of a format
// takes them. A file that begins with ply or an OFF keyword, or else
// whose name ends in .ply, .off, .stl or .obj, goes to the reader of its
// format.
Maglia leggi_principale(const unsigned char *dati, std::size_t n,
                        const char *nome, int cartella,
                        flusso::Avanzamento &avanzamento, Alto alto);

// The same through Assimp whatever the format, as leggi_principale reads
// every format but those of its own; the tests compare the readers of
// those with it.
Maglia leggi_libreria(const unsigned char *dati, std::size_t n,
                      const char *nome, int cartella,
                      flusso::Avanzamento &avanzamento);

// Waits until the library's memory of the last file read is freed, which
// goes on beside the stages after the reading.
void fine_liberazione();

}  // namespace lettore

#endif
