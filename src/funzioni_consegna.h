// Handing a file over to its reader. The viewer opens the file itself,
// once it knows it is a regular file, and hands the reader that
// descriptor and the folder the file is in: the reader never looks a
// path up, and no FIFO or device named on the command line is opened.
#ifndef FUNZIONI_CONSEGNA_H
#define FUNZIONI_CONSEGNA_H

#include <cstddef>

// Opens the file for its reader, and opens nothing that is not the
// regular file its path names when it is looked at. Its folder is opened
// first, as a path descriptor, and the file is looked up by its last
// component there, through each symbolic link that component is, so that
// the file and the folder handed over (into cartella) always belong
// together: the folder is the one the file is in, whatever the path's
// links name meanwhile. Returns the file's descriptor, or -1 with why in
// motivo (one line of at most dimensione - 1 characters) and no folder.
int apri_file(const char *percorso, int &cartella, char *motivo,
              std::size_t dimensione);

// Whether path names a regular file that can be opened for reading,
// without opening anything else. If not, writes why into motivo (one line
// of at most dimensione - 1 characters).
bool file_leggibile(const char *percorso, char *motivo, std::size_t dimensione);

#endif
