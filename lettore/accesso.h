// What the reader may read: the main file, from the descriptor the viewer
// opened, and the files it names (materials, buffers, textures) only when
// they are regular files in its folder or below it. Every file the
// library opens goes through here.
#ifndef LETTORE_ACCESSO_H
#define LETTORE_ACCESSO_H

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace lettore {

// The whole of the regular file open on fd, read from its start; throws
// ErroreFile when it is no regular file or cannot be read.
std::vector<unsigned char> contenuto(int fd);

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

// The library's file access for one read: the main file, named nome, from
// dati; every other name through apri_accanto on cartella (-1: none).
// The names refused are kept, for the line that tells them.
class Accesso : public Assimp::IOSystem {
 public:
  Accesso(const unsigned char *dati, std::size_t n, const char *nome,
          int cartella);

  bool Exists(const char *nome) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream *Open(const char *nome, const char *modo) override;
  void Close(Assimp::IOStream *file) override;
  bool CreateDirectory(const std::string &) override { return false; }
  bool ChangeDirectory(const std::string &) override { return false; }
  bool DeleteFile(const std::string &) override { return false; }

  // "NAME (why)" for each file not opened, each once, in the order asked.
  const std::vector<std::string> &non_aperti() const { return non_aperti_; }

 private:
  bool principale(const std::string &relativo) const;
  std::string relativo(const char *nome) const;
  int apri(const char *nome) const;

  const unsigned char *dati_;
  std::size_t n_;
  std::string nome_;
  std::string cartella_nome_;  // nome_ up to its last '/', or empty
  int cartella_;
  mutable std::vector<std::string> non_aperti_;
};

// Lends an Accesso to an importer for as long as it lives: the importer
// would otherwise delete it with itself.
class AccessoPrestato {
 public:
  AccessoPrestato(Assimp::Importer &importatore, Accesso &accesso);
  ~AccessoPrestato();
  AccessoPrestato(const AccessoPrestato &) = delete;
  AccessoPrestato &operator=(const AccessoPrestato &) = delete;

 private:
  Assimp::Importer &importatore_;
};

}  // namespace lettore

#endif
