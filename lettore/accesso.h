// What the reader may read: the main file, from the descriptor the viewer
// opened, and the files it names (materials, buffers, textures) only when
// they are regular files in its folder or below it. Every file the
// library opens goes through here (accesso_libreria.h).
#ifndef LETTORE_ACCESSO_H
#define LETTORE_ACCESSO_H

#include <cstddef>
#include <string>
#include <vector>

namespace lettore {

// The whole of the regular file open on fd, read from its start; throws
// ErroreFile when it is no regular file or cannot be read.
std::vector<unsigned char> contenuto(int fd);

// The whole of the regular file open on fd as it is looked at, mapped
// read-only: the page cache's own pages, with no copy and no fresh memory
// to fill. A file that cannot be mapped (none of its bytes, say) is read
// into memory of its own, as contenuto reads it. Should the file shrink
// while it is mapped, reading past its new end ends the reader with an
// error record on standard output: it changed while it was read.
class FileMappato {
 public:
  explicit FileMappato(int fd);
  ~FileMappato();
  FileMappato(const FileMappato &) = delete;
  FileMappato &operator=(const FileMappato &) = delete;

  const unsigned char *dati() const { return dati_; }
  std::size_t dimensione() const { return dimensione_; }

 private:
  const unsigned char *dati_ = nullptr;
  std::size_t dimensione_ = 0;
  bool mappato_ = false;
  std::vector<unsigned char> letti_;
};

// The file beside the main one at relativo (a path relative to the folder
// open on cartella, which may be an O_PATH descriptor), open for reading;
// -1 with the reason in motivo when it is not a regular file there or
// below: an absolute path, a way out through "..", a symbolic link
// anywhere on the way, a FIFO or a device. Its kind is taken from its
// folder's listing before it is opened, so that a FIFO's blocked writer is
// not released; only where the file system lists no kinds is it opened
// first (without blocking) and refused after.
int apri_accanto(int cartella, const char *relativo, std::string &motivo);

// The file at nome beside the main one (as a file names it, relative to
// the folder open on cartella, -1: none is), read whole, for the readers
// of the reader's own: false when it is not opened, with the line that
// tells it ("NAME (why)") in rifiuto.
bool leggi_accanto(int cartella, std::string nome,
                   std::vector<unsigned char> &dati, std::string &rifiuto);

// A name from a file as the lines that tell it show it: cut, keeping its
// end.
std::string detto(const std::string &nome);

}  // namespace lettore

#endif
