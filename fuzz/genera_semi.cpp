// Writes the seeds of the fuzzing targets into a directory:
//   genera_semi flussi DIR        streams a reader could send, for the check
//   genera_semi file DIR FILE...  each mesh file behind the byte that names
//                                 its format, for the reader's whole path
//   genera_semi stl DIR           small STL files of what the test models
//   genera_semi obj DIR           lack (colours, every form of corner), for
//                                 the readers of those formats
// A file whose format is none of the table's is left out; one without an
// extension takes its folder's name (the test models keep some so).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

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
    prova::metti_intera(b, intera);
    prova::metti_intera(b, intera, flusso::RECORD_GROSSOLANA);
    if (!scrivi_seme(cartella / (std::string(seme.nome) + "_intera"), b))
      return 1;
  }
  // A file of points or lines alone: its box, then its points or its
  // segments, with no triangles.
  const std::pair<const char *, std::uint32_t> generi[] = {
      {"punti", flusso::SEGNO_PUNTI}, {"linee", flusso::SEGNO_LINEE}};
  for (const auto &[nome, segno] : generi) {
    prova::Byte b;
    prova::metti_superficie(b, prova::cubo());
    prova::InteraProva intera = prova::intera_di(prova::tetraedro());
    intera.triangoli.clear();
    if (segno == flusso::SEGNO_PUNTI) intera.spigoli.clear();
    intera.triangoli_senza_colore = intera.spigoli_senza_colore = std::nullopt;
    intera.segni = segno;
    prova::metti_intera(b, intera);
    if (!scrivi_seme(cartella / nome, b)) return 1;
  }
  // A surface whose whole surface shows an image, its coarser level the
  // same image.
  {
    prova::Byte b;
    prova::metti_superficie(b, prova::tetraedro());
    prova::InteraProva tessuta =
        prova::tessuta(prova::intera_di(prova::tetraedro()));
    prova::InteraProva grossolana = tessuta;
    grossolana.tessiture[0].larghezza = grossolana.tessiture[0].altezza = 0;
    grossolana.immagini.clear();
    prova::metti_intera(b, tessuta);
    prova::metti_intera(b, grossolana, flusso::RECORD_GROSSOLANA);
    if (!scrivi_seme(cartella / "tetraedro_tessuto", b)) return 1;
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

// A tetrahedron as binary STL: with a header, and each facet's attribute
// word.
prova::Byte stl_tetraedro(const std::string &testata,
                          const std::uint16_t (&attributi)[4], bool normali) {
  static const float P[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const int F[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  prova::Byte b(testata.begin(), testata.end());
  b.resize(80, 0);
  auto metti = [&](const void *v, std::size_t n) {
    const auto *c = static_cast<const unsigned char *>(v);
    b.insert(b.end(), c, c + n);
  };
  const std::uint32_t n = 4;
  metti(&n, 4);
  for (int f = 0; f < 4; ++f) {
    const float zero[3] = {0, 0, 0}, fuori[3] = {0.57735f, 0.57735f, 0.57735f};
    metti(normali && f == 3 ? fuori : zero, 12);
    for (int k : F[f]) metti(P[k], 12);
    metti(&attributi[f], 2);
  }
  return b;
}

int semi_stl(const fs::path &cartella) {
  const std::uint16_t nessuno[4] = {0, 0, 0, 0},
                      viscam[4] = {0x8000 | 31 << 10, 0, 0x8000 | 31, 0xffff},
                      magics[4] = {31, 0x8000, 31 << 10, 0x7fff};
  const std::string testo =
      "solid tetraedro\n facet normal 0 0 -1\n  outer loop\n   vertex 0 0 0"
      "\n   vertex 0 1 0\n   vertex 1 0 0\n  endloop\n endfacet\n"
      "FACET NORMAL 0 0 0 OUTER LOOP VERTEX 0 0 0 VERTEX 1 0 0 VERTEX 0 0 1 "
      "VERTEX 0 0 2 ENDLOOP ENDFACET\r\nendsolid tetraedro\nsolid b\nfacet"
      "\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\n"
      "endfacet\nendsolid\n";
  return scrivi_seme(cartella / "binario",
                     stl_tetraedro("solid tetraedro", nessuno, true)) &&
                 scrivi_seme(cartella / "viscam",
                             stl_tetraedro("", viscam, false)) &&
                 scrivi_seme(
                     cartella / "magics",
                     stl_tetraedro("COLOR=\xff\x80\x00\xff", magics, true)) &&
                 scrivi_seme(cartella / "testo",
                             prova::Byte(testo.begin(), testo.end()))
             ? 0
             : 1;
}

int semi_obj(const fs::path &cartella) {
  const std::string colori =
      "# a tetrahedron\no a\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\n"
      "o b\nv 0 0 1 255 255 0 1\nvn 0 0 -1\nvn 1 1 1\nvt 0 0\nvt 1 0 0\n"
      "f 1//1 3//1 2//1\nf 1/1 2/2 4/1\nf -4/-2/-1 -1/-1/2 \\\n -2/1/-2\n"
      "f 2/2/2 3/1/2 4//2 # the last\np 1\nl 1 2 3\ns off\n";
  const std::string materiali =
      "\xEF\xBB\xBFmtllib a.mtl b.mtl\r\nv 0 0 0\r\nv 1 0 0 1\r\nv 0 1 0\r\n"
      "v 0 0 1\r\nf 1 3 2\r\nusemtl rosso\r\nf 1 2 4\r\ng lati\r\n"
      "usemtl\r\nf 1 4 3\r\nusemtl nome con spazi\r\nfo 2 3 4 2 3\r\n";
  return scrivi_seme(cartella / "colori",
                     prova::Byte(colori.begin(), colori.end())) &&
                 scrivi_seme(cartella / "materiali",
                             prova::Byte(materiali.begin(), materiali.end()))
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::strcmp(argv[1], "flussi") == 0 && argc == 3)
    return semi_flussi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "file") == 0)
    return semi_file(argv[2], argc - 3, argv + 3);
  if (argc == 3 && std::strcmp(argv[1], "stl") == 0) return semi_stl(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "obj") == 0) return semi_obj(argv[2]);
  std::fprintf(stderr,
               "usage: genera_semi flussi DIR | genera_semi file DIR FILE... "
               "| genera_semi stl|obj DIR\n");
  return 2;
}
