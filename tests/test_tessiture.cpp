// The file's look as the reader sends it: the colours of its materials,
// and the images they lay on its faces, from files written here and from
// Debian's Assimp test models. Each stream is judged by the viewer's own
// decoder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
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

// ---- Images.

using Texel = std::array<unsigned char, 4>;

// An image of four quarters of four hues, w by h texels, its top row
// first as files keep it.
std::vector<unsigned char> quarti(int w, int h, const Texel (&q)[4]) {
  std::vector<unsigned char> t;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel &c = q[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
      t.insert(t.end(), c.begin(), c.end());
    }
  return t;
}

const Texel ROSSO = {255, 0, 0, 255}, VERDE = {0, 255, 0, 255},
            BLU = {0, 0, 255, 255}, GIALLO = {255, 255, 0, 255};
const Texel QUARTI[4] = {ROSSO, VERDE, BLU, GIALLO};

// A square in the plane z = 0 whose corners take the middles of the
// image's quarters: top left, top right, bottom left, bottom right of
// the image at corners (-1, 1), (1, 1), (-1, -1), (1, -1). glTF's v runs
// down the image.
prova::GltfProva quadrato(const std::string &immagine) {
  prova::GltfProva g;
  g.posizioni = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
  g.uv = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
  g.triangoli = {0, 2, 3, 0, 3, 1};
  g.colore = std::vector<float>{1, 1, 1, 1};
  g.immagine = immagine;
  return g;
}

// The texel of the whole surface's image at u, v as GL samples it: its
// lowest row first.
Texel campione(const flusso::InteraLetta &w, float u, float v) {
  const flusso::Tessitura &im = w.testata.tessiture[0];
  const std::uint32_t x = std::uint32_t(u * float(im.larghezza)),
                      y = std::uint32_t(v * float(im.altezza));
  const unsigned char *t =
      w.immagini[0] + 4 * (std::size_t(y) * im.larghezza + x);
  return {t[0], t[1], t[2], t[3]};
}

// Every point of the square shows the quarter the file lays on it.
void mostra_i_quarti(const Letto &r, int tolleranza) {
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_TRUE(r.intera.presente);
  const flusso::InteraLetta &w = r.intera.l;
  ASSERT_TRUE(w.testata.segni & flusso::SEGNO_TESSITURA);
  ASSERT_NE(w.uv, nullptr);
  ASSERT_NE(w.immagini[0], nullptr);
  EXPECT_EQ(w.testata.ntessiture, 1u);
  EXPECT_EQ(w.testata.tessiture[0].larghezza, 16u);
  EXPECT_EQ(w.testata.tessiture[0].altezza, 8u);
  EXPECT_EQ(w.testata.triangoli_tessuti, w.testata.ntriangoli);
  for (std::uint32_t i = 0; i < w.testata.npunti; ++i) {
    const bool destra = w.posizioni[3 * i] > 0, su = w.posizioni[3 * i + 1] > 0;
    const Texel atteso = QUARTI[(su ? 0 : 2) + (destra ? 1 : 0)],
                visto = campione(w, w.uv[2 * i], w.uv[2 * i + 1]);
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(visto[c], atteso[c], tolleranza) << "point " << i;
  }
}

class Immagini : public Cartella {};

// The square of quadrato() as an OBJ whose material's map_Kd is immagine:
// OBJ's v runs up the image.
const char QUADRATO_OBJ[] =
    "mtllib quadrato.mtl\nv -1 1 0\nv 1 1 0\nv -1 -1 0\nv 1 -1 0\n"
    "vt 0.25 0.75\nvt 0.75 0.75\nvt 0.25 0.25\nvt 0.75 0.25\n"
    "usemtl tessuto\nf 1/1 3/3 4/4 2/2\n";

TEST_F(Immagini, UnQuadratoMostraLaSuaImmaginePngOJpeg) {
  const std::vector<unsigned char> t = quarti(16, 8, QUARTI);
  ASSERT_TRUE(
      stbi_write_png(in("quarti.png").c_str(), 16, 8, 4, t.data(), 16 * 4));
  ASSERT_TRUE(
      stbi_write_jpg(in("quarti.jpg").c_str(), 16, 8, 4, t.data(), 100));
  std::ofstream(in("png.gltf")) << prova::testo_gltf(quadrato("quarti.png"));
  std::ofstream(in("jpeg.gltf")) << prova::testo_gltf(quadrato("quarti.jpg"));
  std::ofstream(in("quadrato.obj")) << QUADRATO_OBJ;
  // Options before the name; no Kd: the image as it is.
  std::ofstream(in("quadrato.mtl"))
      << "newmtl tessuto\nmap_Kd -s 1 1 1 quarti.png\n";
  const struct {
    const char *file;
    int tolleranza;  // JPEG blurs the quarters' edges, not their middles
  } casi[] = {{"png.gltf", 0}, {"jpeg.gltf", 8}, {"quadrato.obj", 0}};
  for (const auto &c : casi) {
    SCOPED_TRACE(c.file);
    mostra_i_quarti(leggi_percorso(in(c.file)), c.tolleranza);
  }
}

// An image past the cap is scaled down by a whole factor, each texel the
// mean of those it stands for; one within it is taken as it is.
TEST_F(Immagini, UnImmagineOltreIlLimiteERidotta) {
  const struct {
    int w, h;
    std::uint32_t larghezza, altezza;
  } casi[] = {
      {4096, 4, 4096, 4},  // at the cap
      {4097, 6, 2049, 3},  // one past: halved, the last column alone
      {8, 9000, 3, 3000},  // tall: a third
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    // Columns alternating black and white, rows all alike: a mean of two
    // columns is mid-grey.
    std::vector<unsigned char> t;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const unsigned char v = x % 2 ? 255 : 0;
        t.insert(t.end(), {v, v, v, 255});
      }
    ASSERT_TRUE(stbi_write_png(in("grande.png").c_str(), c.w, c.h, 4, t.data(),
                               c.w * 4));
    std::ofstream(in("quadrato.gltf"))
        << prova::testo_gltf(quadrato("grande.png"));
    const Letto r = leggi_percorso(in("quadrato.gltf"));
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    const flusso::InteraLetta &w = r.intera.l;
    ASSERT_NE(w.immagini[0], nullptr);
    EXPECT_EQ(w.testata.tessiture[0].larghezza, c.larghezza);
    EXPECT_EQ(w.testata.tessiture[0].altezza, c.altezza);
    const int k = (std::max(c.w, c.h) + 4095) / 4096;
    // The first texel's block: k columns from the first, half of them
    // white when k is even.
    const int bianchi = k / 2;
    EXPECT_EQ(int(w.immagini[0][0]), (255 * bianchi + k / 2) / k);
    EXPECT_EQ(int(w.immagini[0][3]), 255);
  }
}

// A missing or broken image leaves the faces their material's colour, and
// a line names the image and why.
TEST_F(Immagini, UnImmagineCheNonSiLeggeLasciaIlColoreEDicePerche) {
  std::ofstream(in("rotta.png")) << "\x89PNG no more";
  const struct {
    std::string immagine;
    const char *riga;
  } casi[] = {
      {"manca.png", "image not shown: manca.png (No such file or directory)"},
      {"rotta.png",
       "image not shown: rotta.png (not an image that can be read: "},
      {"../fuori.png", "image not shown: ../fuori.png ("},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.immagine);
    prova::GltfProva g = quadrato(c.immagine);
    g.colore = std::vector<float>{0, 0, 1, 1};
    std::ofstream(in("quadrato.gltf")) << prova::testo_gltf(g);
    const Letto r = leggi_percorso(in("quadrato.gltf"));
    tutta_di_colore(r, Rgb{0, 0, 1});
    EXPECT_FALSE(r.intera.l.testata.segni & flusso::SEGNO_TESSITURA);
    EXPECT_EQ(r.intera.l.uv, nullptr);
    EXPECT_NE(r.errori.find(c.riga), std::string::npos) << r.errori;
  }
}

// Debian's test models: a glTF with its image beside it, the Collada duck
// with a TGA, and the milk truck whose two materials share one image
// while two others are plain colours.
TEST(ImmaginiDiProva, IModelliConImmagineLaMostrano) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  const struct {
    std::string percorso;
    std::uint32_t larghezza, altezza;
    bool tutta;  // every triangle shows the image
  } casi[] = {
      {"/glTF/BoxTextured-glTF/BoxTextured.gltf", 211, 211, true},
      {"/Collada/duck.dae", 512, 512, true},
      {"/glTF/CesiumMilkTruck/CesiumMilkTruck.gltf", 2048, 2048, false},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.percorso);
    const Letto r = leggi_percorso(MODELLI + c.percorso);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    const flusso::TestataIntera &t = r.intera.l.testata;
    EXPECT_TRUE(t.segni & flusso::SEGNO_TESSITURA);
    EXPECT_EQ(t.ntessiture, 1u);
    EXPECT_EQ(t.tessiture[0].larghezza, c.larghezza);
    EXPECT_EQ(t.tessiture[0].altezza, c.altezza);
    EXPECT_EQ(t.triangoli_tessuti == t.ntriangoli, c.tutta);
    EXPECT_GT(t.triangoli_tessuti, t.ntriangoli / 2);
    EXPECT_EQ(r.errori, "");
  }
}

// The (position, texture coordinates) pairs of a level's points, to the
// float.
std::set<std::array<float, 5>> coppie(const flusso::InteraLetta &l) {
  std::set<std::array<float, 5>> c;
  for (std::uint32_t i = 0; i < l.testata.npunti; ++i)
    c.insert({l.posizioni[3 * i], l.posizioni[3 * i + 1],
              l.posizioni[3 * i + 2], l.uv[2 * i], l.uv[2 * i + 1]});
  return c;
}

// A cube whose every side shows the whole image: its 8 corners are
// welded for its shape (it is closed, turned inward as one solid), and
// split again for the image, each of the 24 corners of the file keeping
// its own coordinates.
TEST_F(Immagini, LeCoordinateSopravvivonoAllaSaldatura) {
  prova::GltfProva g;
  const int lati[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
      {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
  const float uv[4][2] = {
      {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};
  for (std::uint32_t f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      for (int c = 0; c < 3; ++c) g.posizioni.push_back(float(lati[f][k][c]));
      g.uv.insert(g.uv.end(), uv[k], uv[k] + 2);
    }
    g.triangoli.insert(g.triangoli.end(), {4 * f, 4 * f + 1, 4 * f + 2, 4 * f,
                                           4 * f + 2, 4 * f + 3});
  }
  g.colore = std::vector<float>{1, 1, 1, 1};
  g.immagine = "quarti.png";
  const std::vector<unsigned char> t = quarti(16, 8, QUARTI);
  ASSERT_TRUE(
      stbi_write_png(in("quarti.png").c_str(), 16, 8, 4, t.data(), 16 * 4));
  std::ofstream(in("cubo.gltf")) << prova::testo_gltf(g);
  const Letto r = leggi_percorso(in("cubo.gltf"));
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_file, 8);
  ASSERT_TRUE(r.intera.presente);
  const flusso::InteraLetta &w = r.intera.l;
  EXPECT_FALSE(w.testata.segni & flusso::SEGNO_APERTA);
  EXPECT_EQ(w.testata.npunti, 24u);
  EXPECT_EQ(w.testata.triangoli_tessuti, 12u);
  // Each side's corner shows its own quarter of the image: the corner
  // at k of a side is where the file put it, whichever way the side is
  // wound now.
  std::set<std::array<float, 5>> attese;
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k)
      attese.insert({float(lati[f][k][0]) / std::sqrt(3.0f),
                     float(lati[f][k][1]) / std::sqrt(3.0f),
                     float(lati[f][k][2]) / std::sqrt(3.0f), uv[k][0],
                     1 - uv[k][1]});
  const std::set<std::array<float, 5>> viste = coppie(w);
  ASSERT_EQ(viste.size(), attese.size());
  for (auto a = attese.begin(), v = viste.begin(); a != attese.end(); ++a, ++v)
    for (int c = 0; c < 5; ++c) EXPECT_NEAR((*v)[c], (*a)[c], 1e-6) << c;
}

// A sphere of 120 000 triangles, its image wrapped round it with a seam:
// the coarser level shows the image too, each of its points with the
// coordinates it has in the whole surface.
TEST_F(Immagini, IlLivelloPiuGrossolanoTieneLeCoordinate) {
  prova::GltfProva g;
  const int P = 200, M = 300;
  const float PI = 3.14159265f;
  for (int i = 0; i <= P; ++i)
    for (int j = 0; j <= M; ++j) {
      const float a = PI * float(i) / P, b = 2 * PI * float(j) / M;
      g.posizioni.insert(
          g.posizioni.end(),
          {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)});
      g.uv.insert(g.uv.end(), {float(j) / M, float(i) / P});
    }
  for (std::uint32_t i = 0; i < P; ++i)
    for (std::uint32_t j = 0; j < M; ++j) {
      const std::uint32_t a = i * (M + 1) + j, b = a + M + 1;
      g.triangoli.insert(g.triangoli.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  g.colore = std::vector<float>{1, 1, 1, 1};
  g.immagine = "quarti.png";
  const std::vector<unsigned char> t = quarti(16, 8, QUARTI);
  ASSERT_TRUE(
      stbi_write_png(in("quarti.png").c_str(), 16, 8, 4, t.data(), 16 * 4));
  std::ofstream(in("sfera.gltf")) << prova::testo_gltf(g);
  const Letto r = leggi_percorso(in("sfera.gltf"));
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_TRUE(r.intera.presente);
  ASSERT_TRUE(r.grossolana.presente);
  const flusso::InteraLetta &c = r.grossolana.l, &w = r.intera.l;
  ASSERT_TRUE(c.testata.segni & flusso::SEGNO_TESSITURA);
  EXPECT_EQ(c.immagini[0], nullptr);
  EXPECT_GT(c.testata.triangoli_tessuti, c.testata.ntriangoli * 9 / 10);
  const std::set<std::array<float, 5>> intere = coppie(w);
  std::size_t estranei = 0;
  for (const std::array<float, 5> &p : coppie(c)) estranei += !intere.count(p);
  EXPECT_EQ(estranei, 0u);
}

// Several images, each on the faces of its own material; past the most
// the stream carries, the rest keep their colour and are named.
TEST_F(Immagini, OgniMaterialeMostraLaSuaImmagine) {
  const int N = int(flusso::MAX_TESSITURE) + 1;
  std::string obj = "mtllib molti.mtl\n", mtl;
  for (int k = 0; k < N; ++k) {
    // Image k: one texel of grey k.
    const unsigned char texel[4] = {static_cast<unsigned char>(10 * k), 0, 0,
                                    255};
    const std::string nome = "grigio" + std::to_string(k) + ".png";
    ASSERT_TRUE(stbi_write_png(in(nome).c_str(), 1, 1, 4, texel, 4));
    mtl += "newmtl m" + std::to_string(k) + "\nKd 1 1 1\nmap_Kd " + nome + "\n";
    // A square of its own at x = 3k, apart from the others.
    for (int c = 0; c < 4; ++c)
      obj += "v " + std::to_string(3 * k + c % 2) + " " +
             std::to_string(c / 2) + " 0\n";
    obj += "vt 0.5 0.5\nusemtl m" + std::to_string(k) + "\nf " +
           std::to_string(4 * k + 1) + "/" + std::to_string(k + 1) + " " +
           std::to_string(4 * k + 2) + "/" + std::to_string(k + 1) + " " +
           std::to_string(4 * k + 4) + "/" + std::to_string(k + 1) + " " +
           std::to_string(4 * k + 3) + "/" + std::to_string(k + 1) + "\n";
  }
  std::ofstream(in("molti.obj")) << obj;
  std::ofstream(in("molti.mtl")) << mtl;
  const Letto r = leggi_percorso(in("molti.obj"));
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  const flusso::InteraLetta &w = r.intera.l;
  ASSERT_EQ(w.testata.ntessiture, flusso::MAX_TESSITURE);
  EXPECT_EQ(w.testata.triangoli_tessuti, 2 * flusso::MAX_TESSITURE);
  EXPECT_EQ(w.testata.ntriangoli, 2u * N);
  // Image k's triangles, in its turn, are its own square's, which shows
  // its grey; the last square keeps its material's white.
  std::uint32_t t = w.testata.ntriangoli - w.testata.triangoli_tessuti;
  std::vector<float> x_di(N, -1e9f);
  for (std::uint32_t k = 0; k < w.testata.ntessiture; ++k) {
    EXPECT_EQ(w.testata.tessiture[k].triangoli, 2u);
    EXPECT_EQ(w.immagini[k][0], 10 * k);
    for (std::uint32_t j = 0; j < 2; ++j, ++t)
      x_di[k] = std::max(x_di[k], w.posizioni[3 * w.triangoli[3 * t]]);
    if (k > 0) {
      EXPECT_GT(x_di[k], x_di[k - 1]);
    }
  }
  EXPECT_NE(r.errori.find("image not shown: grigio8.png (only 8 images a "
                          "file are shown)"),
            std::string::npos)
      << r.errori;
}

}  // namespace
