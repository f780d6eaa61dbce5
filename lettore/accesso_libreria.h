// The library's access to files: through the reader's own (accesso.h),
// from the main file's bytes and beside it only.
#ifndef LETTORE_ACCESSO_LIBRERIA_H
#define LETTORE_ACCESSO_LIBRERIA_H

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "accesso.h"

namespace lettore {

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
