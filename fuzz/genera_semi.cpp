// Writes the seeds of the fuzzing targets into a directory:
//   genera_semi flussi DIR        streams a reader could send, for the check
//   genera_semi file DIR FILE...  each mesh file behind the byte that names
//                                 its format, for the reader's whole path
// A file whose format is none of the table's is left out; one without an
// extension takes its folder's name (the test models keep some so).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "estensioni.h"
#include "flusso_prova.h"

namespace {

namespace fs = std::filesystem;

bool scrivi_seme(const fs::path &percorso, const prova::Byte &byte) {
  std::ofstream uscita(percorso, std::ios::binary);
  uscita.write(reinterpret_cast<const char *>(byte.data()),
               std::streamsize(byte.size()));
  return bool(uscita);
}

int semi_flussi(const fs::path &cartella) {
  struct Seme {
    const char *nome;
    prova::SuperficieProva superficie;
  } semi[] = {{"tetraedro", prova::tetraedro()},
              {"cubo", prova::cubo()},
              {"decagono", prova::decagono()}};
  for (const Seme &seme : semi) {
    prova::Byte b;
    prova::metti_avanzamento(b, flusso::FASE_LETTURA, 0);
    prova::metti_avanzamento(b, flusso::FASE_INVIO, 100);
    prova::metti_superficie(b, seme.superficie);
    if (!scrivi_seme(cartella / seme.nome, b)) return 1;
    // With the surface as drawn, both levels.
    const prova::InteraProva intera = prova::intera_di(seme.superficie);
    prova::metti_intera(b, intera, flusso::RECORD_GROSSOLANA);
    prova::metti_intera(b, intera);
    if (!scrivi_seme(cartella / (std::string(seme.nome) + "_intera"), b))
      return 1;
  }
  prova::Byte errore;
  prova::metti_avanzamento(errore, flusso::FASE_LETTURA, 40);
  prova::metti_errore(errore, "no faces in the file");
  return scrivi_seme(cartella / "errore", errore) ? 0 : 1;
}

std::string minuscolo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The byte of the file's format, or -1 when the table lacks it.
int byte_formato(const fs::path &file) {
  std::string estensione = file.extension().string();
  estensione = estensione.empty() ? file.parent_path().filename().string()
                                  : estensione.substr(1);
  estensione = minuscolo(estensione);
  for (std::size_t i = 0; i < fuzz::NUMERO_ESTENSIONI; ++i)
    if (estensione == fuzz::ESTENSIONI[i]) return int(i);
  return -1;
}

int semi_file(const fs::path &cartella, int n, char **file) {
  for (int i = 0; i < n; ++i) {
    const fs::path percorso = file[i];
    const int formato = byte_formato(percorso);
    if (formato < 0) continue;
    std::ifstream ingresso(percorso, std::ios::binary);
    prova::Byte b(1, static_cast<unsigned char>(formato));
    if (ingresso)
      b.insert(b.end(), std::istreambuf_iterator<char>(ingresso), {});
    const std::string nome = percorso.parent_path().filename().string() + "_" +
                             percorso.filename().string();
    if (!ingresso || !scrivi_seme(cartella / nome, b)) {
      std::fprintf(stderr, "genera_semi: cannot copy %s\n", file[i]);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::strcmp(argv[1], "flussi") == 0 && argc == 3)
    return semi_flussi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "file") == 0)
    return semi_file(argv[2], argc - 3, argv + 3);
  std::fprintf(
      stderr, "usage: genera_semi flussi DIR | genera_semi file DIR FILE...\n");
  return 2;
}
