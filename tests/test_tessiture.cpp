// The file's look as the reader sends it: the colours of its materials,
// and the images they lay on its faces, from files written here and from
// Debian's Assimp test models. Each stream is judged by the viewer's own
// decoder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cartella_prova.h"
#include "decodifica.h"
#include "gltf_prova.h"
#include "lettore.h"
#include "programma_lettore.h"

namespace {

using Rgb = std::array<float, 3>;

struct Letto {
  int stato = -1;
  flusso::Esito esito = flusso::ESITO_RIFIUTATO;
  std::unique_ptr<flusso::SuperficieLetta> s =
      std::make_unique<flusso::SuperficieLetta>();
  std::string motivo;
  Livello grossolana, intera;
  std::string errori;  // what the reader said on stderr
};

// The file at percorso read as the program reads it: open, with its
// folder for the files it names; what it writes on stderr is kept.
Letto leggi_percorso(const std::string &percorso) {
  Letto r;
  const int fd = open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
  const int cartella = apri_cartella_di(percorso);
  std::vector<unsigned char> dati;
  std::fflush(stderr);
  FILE *registro = std::tmpfile();
  const int vecchio = dup(2);
  dup2(fileno(registro), 2);
  r.stato = lettore::leggi_file(fd, cartella, percorso.c_str(),
                                [&](const unsigned char *d, std::size_t n) {
                                  dati.insert(dati.end(), d, d + n);
                                });
  std::fflush(stderr);
  dup2(vecchio, 2);
  close(vecchio);
  std::rewind(registro);
  for (int c; (c = std::fgetc(registro)) != EOF;) r.errori += char(c);
  std::fclose(registro);
  if (fd >= 0) close(fd);
  if (cartella >= 0) close(cartella);
  Decodificato d = decodifica_tutto(dati, *r.s);
  r.esito = d.esito;
  r.motivo = d.motivo;
  r.grossolana = std::move(d.grossolana);
  r.intera = std::move(d.intera);
  return r;
}

const std::string MODELLI = MODELLI_ASSIMP;

// The colour every face of the proxy and every point of the whole
// surface shows: the one given, or none (the slot's) where there is none.
void tutta_di_colore(const Letto &r, std::optional<Rgb> colore) {
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_TRUE(r.intera.presente);
  const flusso::InteraLetta &w = r.intera.l;
  EXPECT_EQ(r.s->colorata, colore ? 1 : 0);
  EXPECT_EQ(w.testata.colorata, colore ? 1u : 0u);
  if (!colore) return;
  for (int f = 0; f < r.s->nfacce; ++f) {
    EXPECT_EQ(r.s->facce[f].colorata, 1) << "face " << f;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(r.s->facce[f].rgb[k], (*colore)[k]) << "face " << f;
  }
  EXPECT_EQ(w.testata.triangoli_senza_colore, 0u);
  for (std::uint32_t i = 0; i < w.testata.npunti; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(w.colori[3 * i + k], (*colore)[k]) << "point " << i;
}

class Materiali : public Cartella {};

// One material of the file's colours its faces as many do; only the
// library's stand-in for a material the file does not name leaves them
// the slot's.
TEST_F(Materiali, UnSoloMaterialeColoraLeFacce) {
  prova::GltfProva rosso = prova::tetraedro_gltf();
  rosso.colore = std::vector<float>{1, 0, 0, 1};
  std::ofstream(in("rosso.gltf")) << prova::testo_gltf(rosso);
  std::ofstream(in("senza.gltf")) << prova::testo_gltf(prova::tetraedro_gltf());
  std::ofstream(in("uno.mtl")) << "newmtl rosso\nKd 0.9 0 0\n";
  std::ofstream(in("cubo.obj"))
      << "mtllib uno.mtl\nusemtl rosso\n"
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\n"
         "v 0 1 1\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\n"
         "f 4 1 5 8\n";
  const struct {
    const char *nome;
    std::string percorso;
    std::optional<Rgb> colore;
  } casi[] = {
      {"a glTF of one material", in("rosso.gltf"), Rgb{1, 0, 0}},
      {"a glTF that names no material", in("senza.gltf"), std::nullopt},
      {"an OBJ cube of one material", in("cubo.obj"), Rgb{0.9f, 0, 0}},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    tutta_di_colore(leggi_percorso(c.percorso), c.colore);
  }
}

TEST(MaterialiDiProva, LaScatolaRossaERossa) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  tutta_di_colore(
      leggi_percorso(MODELLI +
                     "/glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb"),
      Rgb{0.8f, 0, 0});
}

}  // namespace
