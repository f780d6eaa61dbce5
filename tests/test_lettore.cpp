// The reader: what it makes of small files that show one property each, of
// the error cases, of a file far over capacity, and of every file of
// Debian's Assimp test models. Its stream is judged by the viewer's own
// decoder, so whatever passes here is what the viewer would take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <meshoptimizer.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decodifica.h"
#include "facce.h"
#include "fili.h"
#include "intera.h"
#include "lettore.h"
#include "maglia.h"
#include "parametri.h"
#include "programma_lettore.h"
#include "punti_e_linee.h"
#include "saldatura.h"
#include "semplificazione.h"

namespace {

namespace fs = std::filesystem;
using flusso::SuperficieLetta;

struct Letto {
  int stato = -1;
  flusso::Esito esito = flusso::ESITO_RIFIUTATO;
  std::unique_ptr<SuperficieLetta> s = std::make_unique<SuperficieLetta>();
  std::string motivo;
  std::vector<unsigned char> dati_flusso;
  // When each progress record came, and its stage.
  std::vector<std::pair<double, int>> avanzamenti;
  // When each record began, and its kind.
  std::vector<std::pair<double, unsigned char>> record;
  Livello grossolana, intera;
};

template <typename Leggi>
Letto raccogli(Leggi leggi) {
  Letto r;
  auto inizio = std::chrono::steady_clock::now();
  // The bytes of the record under way still to come: a record begins
  // with a write of its own, its head whole.
  std::uint64_t resto = 0;
  r.stato = leggi([&](const unsigned char *d, std::size_t n) {
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio)
            .count();
    if (resto == 0 && n >= flusso::TESTATA_RECORD) {
      std::uint32_t lunghezza;
      std::memcpy(&lunghezza, d + 1, sizeof lunghezza);
      resto = flusso::TESTATA_RECORD + std::uint64_t(lunghezza);
      r.record.push_back({t, d[0]});
      if (d[0] == flusso::RECORD_AVANZAMENTO)
        r.avanzamenti.push_back({t, d[flusso::TESTATA_RECORD]});
    }
    resto -= std::min<std::uint64_t>(resto, n);
    r.dati_flusso.insert(r.dati_flusso.end(), d, d + n);
  });
  Decodificato d = decodifica_tutto(r.dati_flusso, *r.s);
  r.esito = d.esito;
  r.motivo = d.motivo;
  r.grossolana = std::move(d.grossolana);
  r.intera = std::move(d.intera);
  return r;
}

Letto leggi_testo(const std::string &testo, const char *estensione) {
  return raccogli([&](const flusso::Uscita &u) {
    return lettore::leggi_memoria(
        reinterpret_cast<const unsigned char *>(testo.data()), testo.size(),
        estensione, u);
  });
}

// A file on disk handed over open, with its folder, as the program is.
Letto leggi_percorso(const std::string &percorso) {
  const int fd = open(percorso.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int cartella = apri_cartella_di(percorso);
  Letto r = raccogli([&](const flusso::Uscita &u) {
    return lettore::leggi_file(fd, cartella, percorso.c_str(), u);
  });
  if (fd >= 0) close(fd);
  if (cartella >= 0) close(cartella);
  return r;
}

// ---- Geometry of what came back.

struct V {
  double x, y, z;
};
V meno(V a, V b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V per(V a, V b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double sc(V a, V b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double lung(V a) {
  return std::sqrt(sc(a, a));
}

V pos(const SuperficieLetta &s, int i) {
  const double *c = s.punti[i].coord;
  return {c[0], c[1], c[2]};
}
V nor(const SuperficieLetta &s, int i) {
  const double *c = s.punti[i].normale;
  return {c[0], c[1], c[2]};
}

// The normal the viewer gives a face: its first three corners.
V normale_faccia(const SuperficieLetta &s, int f) {
  const int *v = s.facce[f].vertici;
  return per(meno(pos(s, v[1]), pos(s, v[0])),
             meno(pos(s, v[2]), pos(s, v[0])));
}

// Positive for faces wound counter-clockwise seen from outside.
double volume(const SuperficieLetta &s) {
  double v = 0;
  for (int f = 0; f < s.nfacce; ++f) {
    const int *c = s.facce[f].vertici;
    for (int k = 1; k + 1 < s.facce[f].nvertici; ++k)
      v += sc(pos(s, c[0]), per(pos(s, c[k]), pos(s, c[k + 1]))) / 6;
  }
  return v;
}

int conta_lati(const SuperficieLetta &s, int n) {
  int k = 0;
  for (int f = 0; f < s.nfacce; ++f) k += s.facce[f].nvertici == n;
  return k;
}

// ---- The surface as drawn, as the viewer's decoder hands it over.

V pos_w(const flusso::InteraLetta &w, std::uint32_t i) {
  const float *p = w.posizioni + 3 * std::size_t(i);
  return {p[0], p[1], p[2]};
}
V nor_w(const flusso::InteraLetta &w, std::uint32_t i) {
  const float *p = w.normali + 3 * std::size_t(i);
  return {p[0], p[1], p[2]};
}
const std::uint32_t *triangolo(const flusso::InteraLetta &w, std::uint32_t t) {
  return w.triangoli + 3 * std::size_t(t);
}
// The normal GL gives triangle t, from its winding.
V normale_triangolo(const flusso::InteraLetta &w, std::uint32_t t) {
  const std::uint32_t *c = triangolo(w, t);
  return per(meno(pos_w(w, c[1]), pos_w(w, c[0])),
             meno(pos_w(w, c[2]), pos_w(w, c[0])));
}
bool stesso_rgb(const float *a, const float *b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A surface that fits the store is drawn as the store holds it: the same
// points in the same frame with the same normals (as floats), its faces
// cut as a fan from their first corner, in their order. Only the edges
// may differ, where a face of the file was cut into the store's faces.
void intera_come_il_proxy(const Letto &r, const char *nome) {
  SCOPED_TRACE(nome);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_FALSE(r.grossolana.presente);
  const flusso::InteraLetta &w = r.intera.l;
  const SuperficieLetta &s = *r.s;
  ASSERT_EQ(w.testata.npunti, std::uint32_t(s.npunti));
  for (int i = 0; i < s.npunti; ++i)
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(w.posizioni[3 * i + k], float(s.punti[i].coord[k])) << i;
      ASSERT_EQ(w.normali[3 * i + k], float(s.punti[i].normale[k])) << i;
    }
  std::vector<std::uint32_t> ventagli;
  for (int f = 0; f < s.nfacce; ++f)
    for (int k = 1; k + 1 < s.facce[f].nvertici; ++k)
      ventagli.insert(ventagli.end(),
                      {std::uint32_t(s.facce[f].vertici[0]),
                       std::uint32_t(s.facce[f].vertici[k]),
                       std::uint32_t(s.facce[f].vertici[k + 1])});
  EXPECT_EQ(
      std::vector<std::uint32_t>(
          w.triangoli, w.triangoli + 3 * std::size_t(w.testata.ntriangoli)),
      ventagli);
}

// ---- Small files, each made for one property.

const char *const CUBO_FUORI =
    "OFF\n8 6 0\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 3 7 6 2\n4 0 4 7 3\n4 1 2 6 5\n";
// Outward but for one face wound the other way, as badly written files
// have them.
const char *const CUBO_MISTO =
    "OFF\n8 6 0\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 3 2 1\n4 7 6 5 4\n4 0 1 5 4\n4 3 7 6 2\n4 0 4 7 3\n4 1 2 6 5\n";
const char *const CUBO_DENTRO =
    "OFF\n8 6 0\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 1 2 3 0\n4 7 6 5 4\n4 4 5 1 0\n4 2 6 7 3\n4 3 7 4 0\n4 5 6 2 1\n";

std::string ettagono() {
  std::ostringstream o;
  o << "OFF\n7 1 0\n";
  for (int i = 0; i < 7; ++i)
    o << std::cos(2 * M_PI * i / 7) << ' ' << std::sin(2 * M_PI * i / 7)
      << " 0\n";
  o << "7 0 1 2 3 4 5 6\n";
  return o.str();
}

// An icosahedron split n times and pushed onto the unit sphere.
struct Sfera {
  std::vector<V> punti;
  std::vector<std::array<int, 3>> facce;
};

Sfera icosfera(int suddivisioni) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  Sfera s;
  s.punti = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
             {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
             {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  s.facce = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int k = 0; k < suddivisioni; ++k) {
    std::map<std::pair<int, int>, int> mezzi;
    auto mezzo = [&](int a, int b) {
      auto chiave = std::minmax(a, b);
      auto it = mezzi.find(chiave);
      if (it != mezzi.end()) return it->second;
      V p = s.punti[a], q = s.punti[b];
      s.punti.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});
      return mezzi[chiave] = static_cast<int>(s.punti.size()) - 1;
    };
    std::vector<std::array<int, 3>> nuove;
    for (auto [a, b, c] : s.facce) {
      int ab = mezzo(a, b), bc = mezzo(b, c), ca = mezzo(c, a);
      nuove.insert(nuove.end(),
                   {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
    s.facce = std::move(nuove);
  }
  for (V &p : s.punti) {
    double l = lung(p);
    p = {p.x / l, p.y / l, p.z / l};
  }
  return s;
}

// With colorata, a COFF: the northern half red, the southern blue.
std::string off_di(const Sfera &s, bool colorata = false) {
  std::ostringstream o;
  o.precision(17);
  o << (colorata ? "COFF\n" : "OFF\n") << s.punti.size() << ' '
    << s.facce.size() << " 0\n";
  for (V p : s.punti) {
    o << p.x << ' ' << p.y << ' ' << p.z;
    if (colorata) o << (p.z > 0 ? " 255 0 0 255" : " 0 0 255 255");
    o << '\n';
  }
  for (auto [a, b, c] : s.facce) o << "3 " << a << ' ' << b << ' ' << c << '\n';
  return o.str();
}

// An OBJ with its normals: the sphere's own at each point, or for the
// cube one per face, split at every corner.
std::string obj_sfera_con_normali(const Sfera &s) {
  std::ostringstream o;
  o.precision(17);
  for (V p : s.punti) o << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  for (V p : s.punti) o << "vn " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  for (auto [a, b, c] : s.facce)
    o << "f " << a + 1 << "//" << a + 1 << ' ' << b + 1 << "//" << b + 1 << ' '
      << c + 1 << "//" << c + 1 << '\n';
  return o.str();
}

const char *const CUBO_OBJ_NORMALI_DIVISE =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
    "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
    "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";

// ---- The faces the builders take stay as they are; the others do not.

TEST(Lettore, UnCuboDiQuadrilateriRestaDiSeiQuadrilateri) {
  Letto r = leggi_testo(CUBO_FUORI, "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.stato, flusso::USCITA_SUPERFICIE);
  // Each corner its own point: three faces meet at right angles there.
  EXPECT_EQ(r.s->npunti, 24);
  EXPECT_EQ(r.s->nfacce, 6);
  EXPECT_EQ(conta_lati(*r.s, 4), 6);
  EXPECT_EQ(r.s->punti_file, 8);
  EXPECT_EQ(r.s->facce_file, 6);
  EXPECT_EQ(r.s->semplificata, 0);
  EXPECT_EQ(r.s->errore, 0.0);
  EXPECT_EQ(r.s->colorata, 0);
}

// Points that no face names are no points of the surface: the file's
// count keeps them, the count once merged does not, even where one of
// them stands on a point that a face does name.
TEST(Lettore, IPuntiCheNessunaFacciaUsaNonSonoContatiUnaVoltaFusi) {
  std::string off = CUBO_FUORI;
  off.replace(off.find("8 6 0"), 5, "12 6 0");
  off.insert(off.find("4 0 3 2 1"), "5 5 5\n-5 5 5\n1 1 1\n5 -5 -5\n");
  Letto r = leggi_testo(off, "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_grezzi, 12);
  EXPECT_EQ(r.s->punti_file, 8);
  EXPECT_EQ(r.s->facce_file, 6);
  EXPECT_EQ(r.s->npunti, 24);
  // Nor do they reach the surface's size: its radius is the cube's.
  double massimo = 0;
  for (int i = 0; i < r.s->npunti; ++i)
    massimo = std::max(massimo, lung(pos(*r.s, i)));
  EXPECT_NEAR(massimo, 1, 1e-12);
}

TEST(Lettore, UnEttagonoDiventaCinqueTriangoliDelloStessoVerso) {
  Letto r = leggi_testo(ettagono(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->nfacce, 5);
  EXPECT_EQ(conta_lati(*r.s, 3), 5);
  EXPECT_EQ(r.s->facce_file, 1);
  V prima = normale_faccia(*r.s, 0);
  for (int f = 1; f < r.s->nfacce; ++f)
    EXPECT_GT(sc(prima, normale_faccia(*r.s, f)), 0) << "face " << f;
}

// Shapes of a builder's corner count that one GL polygon cannot draw: a
// concave arrow of five corners and a quadrilateral bent out of its plane.
// Each must come out as triangles that cover the outline once, all facing
// one way.
struct CasoNonDisegnabile {
  const char *nome;
  const char *testo;
  int triangoli;
  double area;    // of the outline, in the file's units
  double raggio;  // of its points about their mean, in the file's units
};

TEST(Lettore, FacceConcaveOStorteSonoTriangolate) {
  const CasoNonDisegnabile casi[] = {
      {"concave arrow",
       "OFF\n5 1 0\n0 0 0\n4 0 0\n4 4 0\n2 1 0\n0 4 0\n5 0 1 2 3 4\n", 3, 10,
       std::sqrt(8.84)},
      {"bent quadrilateral",
       "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 1\n0 1 0\n4 0 1 2 3\n", 2, -1, 0},
  };
  for (const auto &c : casi) {
    Letto r = leggi_testo(c.testo, "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    EXPECT_EQ(r.s->nfacce, c.triangoli) << c.nome;
    EXPECT_EQ(conta_lati(*r.s, 3), c.triangoli) << c.nome;
    V prima = normale_faccia(*r.s, 0);
    double area = 0;
    for (int f = 0; f < r.s->nfacce; ++f) {
      EXPECT_GT(sc(prima, normale_faccia(*r.s, f)), 0)
          << c.nome << " face " << f;
      area += lung(normale_faccia(*r.s, f)) / 2;
    }
    if (c.area > 0) {
      EXPECT_NEAR(area, c.area / (c.raggio * c.raggio), 1e-12) << c.nome;
    }
  }
}

TEST(Lettore, UnaFacciaGirataPiuVolteEPresaUnaVolta) {
  // A square gone round three times, and once more with its corners
  // repeated in a row.
  for (const char *testo :
       {"f 1 2 3 4 1 2 3 4 1 2 3 4\n", "f 1 1 2 3 3 4 1\n"}) {
    Letto r = leggi_testo(
        std::string("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n") + testo, "obj");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_EQ(r.s->nfacce, 1) << testo;
    EXPECT_EQ(conta_lati(*r.s, 4), 1) << testo;
  }
}

// ---- Colours, orientation, smoothness.

TEST(Lettore, UnOffColoratoDaAiFacceIlLoroColore) {
  // Assimp reads OFF colours only per vertex (COFF, on the 0-255 scale):
  // each face has its own four vertices, all of its colour.
  const int colori[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                            {255, 255, 0}, {0, 255, 255}, {128, 64, 32}};
  const int facce[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  const int angoli[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  std::ostringstream o;
  o << "COFF\n24 6 0\n";
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const int *p = angoli[facce[f][k]];
      o << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << colori[f][0] << ' '
        << colori[f][1] << ' ' << colori[f][2] << " 255\n";
    }
  for (int f = 0; f < 6; ++f)
    o << "4 " << 4 * f << ' ' << 4 * f + 1 << ' ' << 4 * f + 2 << ' '
      << 4 * f + 3 << '\n';
  Letto r = leggi_testo(o.str(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
  EXPECT_EQ(r.s->punti_file, 8);
  ASSERT_EQ(r.s->nfacce, 6);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.s->facce[f].rgb[k], colori[f][k] / 255.0, 1e-6)
          << "face " << f;
  // Drawn, each corner keeps the colour its own vertex had, though the
  // vertices of one position were welded: each side in its colour.
  ASSERT_TRUE(r.intera.presente);
  const flusso::InteraLetta &w = r.intera.l;
  ASSERT_EQ(w.testata.colorata, 1u);
  EXPECT_EQ(w.testata.npunti, 24u);
  for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
    const float *c = w.colori + 3 * triangolo(w, t)[0];
    for (int k = 1; k < 3; ++k)
      EXPECT_TRUE(stesso_rgb(c, w.colori + 3 * triangolo(w, t)[k])) << t;
    EXPECT_TRUE(std::any_of(std::begin(colori), std::end(colori),
                            [&](const int *rgb) {
                              return std::fabs(c[0] - rgb[0] / 255.0) < 1e-6 &&
                                     std::fabs(c[1] - rgb[1] / 255.0) < 1e-6 &&
                                     std::fabs(c[2] - rgb[2] / 255.0) < 1e-6;
                            }))
        << t;
  }
}

TEST(Lettore, ColoriRottiOFuoriScalaRestanoTraZeroEUno) {
  Letto r = leggi_testo(
      "COFF\n3 1 0\n0 0 0 nan 0 0 255\n1 0 0 0 300 0 255\n"
      "0 1 0 0 0 -5 255\n3 0 1 2\n",
      "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
}

// An OBJ read from disk beside the material library it names, which the
// reader finds only there.
Letto leggi_obj_con_materiali(const std::string &materiali,
                              const std::string &obj) {
  fs::path cartella =
      fs::temp_directory_path() / ("curvalia_mtl_" + std::to_string(getpid()));
  fs::create_directory(cartella);
  std::ofstream(cartella / "materiali.mtl") << materiali;
  std::ofstream(cartella / "file.obj") << "mtllib materiali.mtl\n" << obj;
  Letto r = leggi_percorso((cartella / "file.obj").string());
  fs::remove_all(cartella);
  return r;
}

TEST(Lettore, IMaterialiDiUnObjColoranoLeLoroFacce) {
  Letto r =
      leggi_obj_con_materiali("newmtl rosso\nKd 1 0 0\nnewmtl blu\nKd 0 0 1\n",
                              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
                              "usemtl rosso\nf 1 2 3 4\nusemtl blu\nf 1 2 5\n");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
  ASSERT_EQ(r.s->nfacce, 2);
  for (int f = 0; f < 2; ++f) {
    // The quadrilateral is the red one.
    bool rosso = r.s->facce[f].nvertici == 4;
    EXPECT_EQ(r.s->facce[f].rgb[0], rosso ? 1.0f : 0.0f) << "face " << f;
    EXPECT_EQ(r.s->facce[f].rgb[1], 0.0f) << "face " << f;
    EXPECT_EQ(r.s->facce[f].rgb[2], rosso ? 0.0f : 1.0f) << "face " << f;
  }
}

TEST(Lettore, LeFacceGuardanoDentroComeQuelleDellaSuperficieInterna) {
  for (const char *testo : {CUBO_FUORI, CUBO_DENTRO, CUBO_MISTO}) {
    Letto r = leggi_testo(testo, "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_LT(volume(*r.s), 0);
    for (int f = 0; f < r.s->nfacce; ++f) {
      // The face's centre is on the outside of the cube's middle.
      V centro{0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        V p = pos(*r.s, r.s->facce[f].vertici[k]);
        centro = {centro.x + p.x, centro.y + p.y, centro.z + p.z};
      }
      EXPECT_LT(sc(normale_faccia(*r.s, f), centro), 0) << "face " << f;
    }
  }
}

// Point normals of unit length point the faces' way and, on a closed
// surface, into the solid:
// along the area-weighted sum of the faces about them, and, where no face
// is a sliver standing across the surface (anything a simplifier did not
// make), along every one of those faces.
void normali_concordi(const SuperficieLetta &s, bool ogni_faccia,
                      bool chiusa = true) {
  std::vector<V> somme(s.npunti, V{0, 0, 0});
  for (int f = 0; f < s.nfacce; ++f)
    for (int k = 0; k < s.facce[f].nvertici; ++k) {
      int i = s.facce[f].vertici[k];
      V n = normale_faccia(s, f);
      somme[i] = {somme[i].x + n.x, somme[i].y + n.y, somme[i].z + n.z};
      if (ogni_faccia) {
        ASSERT_GT(sc(n, nor(s, i)), 0) << "face " << f;
      }
    }
  for (int i = 0; i < s.npunti; ++i) {
    EXPECT_NEAR(lung(nor(s, i)), 1, 1e-12);
    EXPECT_GT(sc(nor(s, i), somme[i]), 0) << "point " << i;
    if (chiusa) {
      EXPECT_LT(sc(nor(s, i), pos(s, i)), 0) << "point " << i;
    }
  }
}

// A cylinder of 16 sides about z, its caps one polygon each (an OBJ: the
// library's OFF reader takes no more than 9 corners). The builders take
// no 16 corners, so each cap comes out as coplanar triangles.
std::string cilindro() {
  std::ostringstream o;
  o.precision(17);
  const int n = 16;
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < n; ++i)
      o << "v " << std::cos(2 * M_PI * i / n) << ' '
        << std::sin(2 * M_PI * i / n) << ' ' << z << '\n';
  for (int i = 0; i < n; ++i)
    o << "f " << i + 1 << ' ' << (i + 1) % n + 1 << ' ' << n + (i + 1) % n + 1
      << ' ' << n + i + 1 << '\n';
  o << 'f';
  for (int i = n - 1; i >= 0; --i) o << ' ' << i + 1;
  o << "\nf";
  for (int i = 0; i < n; ++i) o << ' ' << n + i + 1;
  o << '\n';
  return o.str();
}

// Three quadrilaterals in a row, the second turned 25 degrees from the
// first about their shared side, the third 35 degrees from the second:
// one bend below the crease angle, one above.
std::string striscia() {
  std::ostringstream o;
  o.precision(17);
  o << "OFF\n8 3 0\n";
  double x = 0, z = 0, angolo = 0;
  const double pieghe[] = {0, 25, 35};
  std::vector<std::pair<double, double>> colonne = {{0, 0}};
  for (double p : pieghe) {
    angolo += p * M_PI / 180;
    x += std::cos(angolo), z += std::sin(angolo);
    colonne.push_back({x, z});
  }
  for (auto [cx, cz] : colonne) o << cx << " 0 " << cz << '\n';
  for (auto [cx, cz] : colonne) o << cx << " 1 " << cz << '\n';
  for (int i = 0; i < 3; ++i)
    o << "4 " << i << ' ' << i + 1 << ' ' << i + 5 << ' ' << i + 4 << '\n';
  return o.str();
}

// A square pyramid whose file gives each face its own normal at its
// corners, of lengths from 0.01 to 100: a corner must take its own face's
// direction, which only normalised normals tell apart from a long one's.
std::string piramide_obj() {
  std::ostringstream o;
  o.precision(17);
  o << "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nv 0 0 1\n";
  const int base[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  const double lunghezze[4] = {100, 0.01, 1, 7};
  for (int f = 0; f < 4; ++f) {
    // Outward: the side's middle direction tilted up by 45 degrees.
    const double mx[4] = {0, 1, 0, -1}, my[4] = {-1, 0, 1, 0};
    const double l = lunghezze[f] / std::sqrt(2.0);
    o << "vn " << mx[f] * l << ' ' << my[f] * l << ' ' << l << '\n';
  }
  o << "vn 0 0 -0.5\n";
  for (int f = 0; f < 4; ++f)
    o << "f " << base[f][0] << "//" << f + 1 << ' ' << base[f][1] << "//"
      << f + 1 << " 5//" << f + 1 << '\n';
  o << "f 1//5 4//5 3//5 2//5\n";
  return o.str();
}

// Two triangles of one flat square, their file normals of one direction
// but of lengths 3 and 0.5: one direction, so no crease.
const char *const QUADRATO_OBJ_NORMALI_LUNGHE =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 3\nvn 0 0 0.5\n"
    "f 1//1 2//1 3//1\nf 1//2 3//2 4//2\n";

// Every corner's point normal is its own face's: flat.
void piatta(const SuperficieLetta &s, const char *nome) {
  for (int f = 0; f < s.nfacce; ++f) {
    V n = normale_faccia(s, f);
    n = {n.x / lung(n), n.y / lung(n), n.z / lung(n)};
    for (int k = 0; k < s.facce[f].nvertici; ++k) {
      V p = nor(s, s.facce[f].vertici[k]);
      EXPECT_NEAR(lung(meno(p, n)), 0, 1e-9) << nome << ", face " << f;
    }
  }
}

// The points a surface is split into at its creases: a cube's corners
// three times over and its faces flat, with or without the file's
// normals; an icosahedron faceted; a sphere smooth and not split; a
// cylinder split at its rims alone; a strip split at its bend of 35
// degrees and not at its bend of 25. Every surface is sent smooth.
TEST(Lettore, IPuntiSonoDivisiDoveLaSuperficieSiPiega) {
  Sfera sfera = icosfera(3);
  Sfera icosaedro = icosfera(0);
  struct Caso {
    const char *nome;
    std::string testo;
    const char *estensione;
    int npunti;  // -1: as many as the file's, once merged
    bool piatta, chiusa;
  } casi[] = {
      {"cube", CUBO_FUORI, "off", 24, true, true},
      {"cube, normals split at the corners", CUBO_OBJ_NORMALI_DIVISE, "obj", 24,
       true, true},
      {"icosahedron", off_di(icosaedro), "off", 60, true, true},
      {"sphere", off_di(sfera), "off", -1, false, true},
      {"sphere with its normals", obj_sfera_con_normali(sfera), "obj", -1,
       false, true},
      {"cylinder", cilindro(), "obj", 64, false, true},
      {"strip bent by 25 and by 35 degrees", striscia(), "off", 10, false,
       false},
      {"pyramid, normals of many lengths", piramide_obj(), "obj", 16, true,
       true},
      {"square, normals of two lengths", QUADRATO_OBJ_NORMALI_LUNGHE, "obj", 4,
       true, false},
  };
  for (const Caso &c : casi) {
    Letto r = leggi_testo(c.testo, c.estensione);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    EXPECT_EQ(r.s->smussato, 1) << c.nome;
    EXPECT_EQ(r.s->npunti, c.npunti < 0 ? r.s->punti_file : c.npunti) << c.nome;
    if (c.piatta) piatta(*r.s, c.nome);
    normali_concordi(*r.s, true, c.chiusa);
    intera_come_il_proxy(r, c.nome);
  }
}

// A file's smooth normals are the file's look, even on a shape as sharp
// as an icosahedron: its 12 points keep their radial normals (facing in,
// as every surface is sent) and are not split at the edges into 60.
TEST(Lettore, LeNormaliLisceDelFileRestanoSuUnaFormaSpigolosa) {
  Letto r = leggi_testo(obj_sfera_con_normali(icosfera(0)), "obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_file, 12);
  ASSERT_EQ(r.s->npunti, 12);
  for (int i = 0; i < r.s->npunti; ++i) {
    const V p = pos(*r.s, i), n = nor(*r.s, i);
    const double l = lung(p);
    EXPECT_NEAR(lung(V{n.x + p.x / l, n.y + p.y / l, n.z + p.z / l}), 0, 1e-9)
        << "point " << i;
  }
}

// A ridge of two triangles folded by twice piega degrees, each corner
// with its face's own normal: along the ridge the file gives two
// directions at a point, which are one within 1 degree and two at 10.
std::string cresta_con_normali(double piega) {
  const double t = std::tan(piega * M_PI / 180);
  const double s = std::sin(piega * M_PI / 180),
               c = std::cos(piega * M_PI / 180);
  std::ostringstream o;
  o.precision(17);
  o << "v 0 0 0\nv 1 0 0\nv 0.5 1 " << t << "\nv 0.5 -1 " << t << '\n'
    << "vn 0 " << -s << ' ' << c << "\nvn 0 " << s << ' ' << c << '\n'
    << "f 1//1 2//1 3//1\nf 2//2 1//2 4//2\n";
  return o.str();
}

TEST(Lettore, NormaliEntroUnGradoSonoUnaDieciGradiNo) {
  struct Caso {
    double apertura;  // degrees between the two faces' normals
    int npunti;
  } casi[] = {{0.5, 4}, {0.9, 4}, {10, 6}};
  for (const Caso &c : casi) {
    Letto r = leggi_testo(cresta_con_normali(c.apertura / 2), "obj");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.apertura << r.motivo;
    EXPECT_EQ(r.s->punti_file, 4) << c.apertura;
    EXPECT_EQ(r.s->npunti, c.npunti) << c.apertura;
  }
}

// The cylinder's side points have level normals, its caps' upright ones.
TEST(Lettore, UnCilindroHaIFianchiLisciEIBordiNetti) {
  Letto r = leggi_testo(cilindro(), "obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  for (int f = 0; f < r.s->nfacce; ++f) {
    V n = normale_faccia(*r.s, f);
    bool fianco = std::fabs(n.z) < 1e-9 * lung(n);
    for (int k = 0; k < r.s->facce[f].nvertici; ++k) {
      V p = nor(*r.s, r.s->facce[f].vertici[k]);
      if (fianco)
        EXPECT_NEAR(p.z, 0, 1e-12) << "face " << f;
      else
        EXPECT_NEAR(std::fabs(p.z), 1, 1e-12) << "face " << f;
    }
  }
}

// ---- The file's normals, believed only where they fit their faces.

// The cube of CUBO_FUORI as STL triangles, each facet's normal what
// normale(f) writes for it (f counts the facets from 0); with rovescio,
// every facet wound the other way round its normal.
template <typename Normale>
std::string stl_cubo(Normale normale, bool rovescio = false) {
  const int punti[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int facce[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  std::ostringstream o;
  o << "solid cube\n";
  for (int f = 0; f < 12; ++f) {
    const int *q = facce[f / 2];
    const int angoli[3] = {q[0], q[rovescio ? 2 + f % 2 : 1 + f % 2],
                           q[rovescio ? 1 + f % 2 : 2 + f % 2]};
    o << "facet normal " << normale(f) << "\nouter loop\n";
    for (int a : angoli)
      o << "vertex " << punti[a][0] << ' ' << punti[a][1] << ' ' << punti[a][2]
        << '\n';
    o << "endloop\nendfacet\n";
  }
  return o.str() + "endsolid cube\n";
}

// The facets' outward normals, in the order of stl_cubo.
const char *const NORMALI_CUBO[6] = {"0 0 -1", "0 0 1",  "0 -1 0",
                                     "0 1 0",  "-1 0 0", "1 0 0"};

// The same facets as a binary STL.
std::string stl_binario_di(const std::string &testo) {
  std::istringstream i(testo);
  std::string parola, corpo;
  std::uint32_t facet = 0;
  auto metti = [&](float v) {
    corpo.append(reinterpret_cast<const char *>(&v), sizeof v);
  };
  while (i >> parola)
    if (parola == "normal" || parola == "vertex") {
      for (int k = 0; k < 3; ++k) {
        float v;
        i >> v;
        metti(v);
      }
    } else if (parola == "endfacet") {
      corpo.append(2, '\0');
      ++facet;
    }
  std::string b(80, ' ');
  b.append(reinterpret_cast<const char *>(&facet), sizeof facet);
  return b + corpo;
}

// A PLY of the sphere with a normal at every point, normale(i, p) for
// point i at p.
template <typename Normale>
std::string ply_sfera(const Sfera &s, Normale normale) {
  std::ostringstream o;
  o.precision(17);
  o << "ply\nformat ascii 1.0\nelement vertex " << s.punti.size()
    << "\nproperty double x\nproperty double y\nproperty double z\n"
       "property double nx\nproperty double ny\nproperty double nz\n"
       "element face "
    << s.facce.size() << "\nproperty list uchar int vertex_indices\n"
    << "end_header\n";
  for (std::size_t i = 0; i < s.punti.size(); ++i) {
    const V p = s.punti[i], n = normale(i, p);
    o << p.x << ' ' << p.y << ' ' << p.z << ' ' << n.x << ' ' << n.y << ' '
      << n.z << '\n';
  }
  for (auto [a, b, c] : s.facce) o << "3 " << a << ' ' << b << ' ' << c << '\n';
  return o.str();
}

// The sphere's OBJ with its normals, every seventh face naming the
// opposite of its points' normals; with rovescio, every face wound the
// other way round them.
std::string obj_sfera_girata_a_tratti(const Sfera &s, bool rovescio = false) {
  std::ostringstream o;
  o.precision(17);
  const std::size_t n = s.punti.size();
  for (V p : s.punti) o << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  for (V p : s.punti) o << "vn " << p.x << ' ' << p.y << ' ' << p.z << '\n';
  for (V p : s.punti) o << "vn " << -p.x << ' ' << -p.y << ' ' << -p.z << '\n';
  for (std::size_t f = 0; f < s.facce.size(); ++f) {
    o << 'f';
    std::array<int, 3> c = s.facce[f];
    if (rovescio) std::swap(c[1], c[2]);
    for (int a : c) o << ' ' << a + 1 << "//" << a + 1 + (f % 7 == 0 ? n : 0);
    o << '\n';
  }
  return o.str();
}

// The file read in-process, and what the reader said on stderr.
Letto leggi_e_ascolta(const std::string &testo, const char *estensione,
                      std::string &detto) {
  ::testing::internal::CaptureStderr();
  Letto r = leggi_testo(testo, estensione);
  detto = ::testing::internal::GetCapturedStderr();
  return r;
}

// The whole surface's normals against its triangles: each corner's its
// triangle's own (flat), or each point's pointing to the centre (round),
// within tol. They face into the solid, as the proxy's do.
void normali_intera(const flusso::InteraLetta &w, bool piatta, double tol,
                    const char *nome) {
  for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
    V f = normale_triangolo(w, t);
    f = {f.x / lung(f), f.y / lung(f), f.z / lung(f)};
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t i = triangolo(w, t)[k];
      const V n = nor_w(w, i), p = pos_w(w, i);
      const V atteso =
          piatta ? f : V{-p.x / lung(p), -p.y / lung(p), -p.z / lung(p)};
      ASSERT_NEAR(lung(meno(n, atteso)), 0, tol) << nome << ", triangle " << t;
    }
  }
}

// The proxy's the same, face by face.
void normali_proxy(const SuperficieLetta &s, bool piatta, double tol,
                   const char *nome) {
  for (int f = 0; f < s.nfacce; ++f) {
    V g = normale_faccia(s, f);
    g = {g.x / lung(g), g.y / lung(g), g.z / lung(g)};
    for (int k = 0; k < s.facce[f].nvertici; ++k) {
      const int i = s.facce[f].vertici[k];
      const V n = nor(s, i), p = pos(s, i);
      const V atteso =
          piatta ? g : V{-p.x / lung(p), -p.y / lung(p), -p.z / lung(p)};
      ASSERT_NEAR(lung(meno(n, atteso)), 0, tol) << nome << ", face " << f;
    }
  }
}

// A normal that points away from its face, or runs along it, is replaced
// by the face's own; the rest are kept, and the reader says how many it
// replaced. STL's facet normals: two flipped, one along its facet, in
// text and in binary; an OBJ sphere whose every seventh face names the
// opposite normals takes its points' right ones; a PLY or NOFF sphere
// with some points' normals flipped takes the faces' mean there. A file whose
// faces all run the other way round their normals means them so, and keeps
// them. Proxy and whole surface alike.
TEST(Lettore, UnaNormaleCheNonGuardaLaSuaFacciaESostituita) {
  auto normali = [](int f) {
    if (f == 0) return std::string("0 0 1");   // flipped
    if (f == 7) return std::string("0 -1 0");  // flipped
    if (f == 9) return std::string("0 0 1");   // along its facet
    return std::string(NORMALI_CUBO[f / 2]);
  };
  const std::string cubo = stl_cubo(normali);
  const Sfera sfera = icosfera(3);
  auto a_tratti = [](std::size_t i, V p) {
    return i % 11 == 3 ? V{-p.x, -p.y, -p.z} : p;
  };
  const std::string ply = ply_sfera(sfera, a_tratti);
  // The same as NOFF: each point's place, then its normal.
  std::ostringstream noff;
  noff.precision(17);
  noff << "NOFF\n" << sfera.punti.size() << ' ' << sfera.facce.size() << " 0\n";
  for (std::size_t i = 0; i < sfera.punti.size(); ++i) {
    const V p = sfera.punti[i], n = a_tratti(i, p);
    noff << p.x << ' ' << p.y << ' ' << p.z << ' ' << n.x << ' ' << n.y << ' '
         << n.z << '\n';
  }
  for (auto [a, b, c] : sfera.facce)
    noff << "3 " << a << ' ' << b << ' ' << c << '\n';
  std::size_t girati = 0;
  for (std::size_t i = 0; i < sfera.punti.size(); ++i) girati += i % 11 == 3;
  // The OBJ's points as read: one for each point and normal it is named
  // with.
  std::set<int> dritte, girate;
  for (std::size_t f = 0; f < sfera.facce.size(); ++f)
    for (int a : sfera.facce[f]) (f % 7 == 0 ? girate : dritte).insert(a);
  struct Caso {
    const char *nome;
    std::string testo;
    const char *estensione;
    bool piatta;
    double tol;
    std::string detto;
  } casi[] = {
      {"STL cube", cubo, "stl", true, 1e-6,
       "3 of the file's 12 facet normals point away from their faces: the "
       "faces' own replace them\n"},
      {"binary STL cube", stl_binario_di(cubo), "stl", true, 1e-6,
       "3 of the file's 12 facet normals point away from their faces: the "
       "faces' own replace them\n"},
      {"OBJ sphere", obj_sfera_girata_a_tratti(sfera), "obj", false, 1e-6,
       std::to_string(girate.size()) + " of the file's " +
           std::to_string(dritte.size() + girate.size()) +
           " point normals point away from their faces: the faces' own "
           "replace them\n"},
      {"STL cube wound the other way", stl_cubo(normali, true), "stl", true,
       1e-6,
       "3 of the file's 12 facet normals (its faces run the other way round "
       "them) point away from their faces: the faces' own replace them\n"},
      {"OBJ sphere wound the other way", obj_sfera_girata_a_tratti(sfera, true),
       "obj", false, 1e-6,
       std::to_string(girate.size()) + " of the file's " +
           std::to_string(dritte.size() + girate.size()) +
           " point normals (its faces run the other way round them) point "
           "away from their faces: the faces' own replace them\n"},
      {"STL cube wound the other way, its normals right",
       stl_cubo([](int f) { return std::string(NORMALI_CUBO[f / 2]); }, true),
       "stl", true, 1e-6, ""},
      {"PLY sphere, every normal flipped",
       ply_sfera(sfera,
                 [](std::size_t, V p) {
                   return V{-p.x, -p.y, -p.z};
                 }),
       "ply", false, 1e-6, ""},
      {"PLY sphere", ply, "ply", false, 0.02,
       std::to_string(girati) + " of the file's " +
           std::to_string(sfera.punti.size()) +
           " point normals point away from their faces: the faces' own "
           "replace them\n"},
      {"NOFF sphere", noff.str(), "off", false, 0.02,
       std::to_string(girati) + " of the file's " +
           std::to_string(sfera.punti.size()) +
           " point normals point away from their faces: the faces' own "
           "replace them\n"},
  };
  for (const Caso &c : casi) {
    std::string detto;
    Letto r = leggi_e_ascolta(c.testo, c.estensione, detto);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    EXPECT_EQ(detto, c.detto) << c.nome;
    normali_proxy(*r.s, c.piatta, c.tol, c.nome);
    ASSERT_TRUE(r.intera.presente) << c.nome;
    normali_intera(r.intera.l, c.piatta, c.tol, c.nome);
  }
}

// The cube of CUBO_FUORI as OBJ, its faces with and without normals.
const char *const CUBO_OBJ =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";
const char *const FACCE_CUBO_OBJ =
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";
const char *const FACCE_CUBO_OBJ_NORMALI =
    "f 1//1 4//1 3//1 2//1\nf 5//1 6//1 7//1 8//1\nf 1//1 2//1 6//1 5//1\n"
    "f 4//1 8//1 7//1 3//1\nf 1//1 5//1 8//1 4//1\nf 2//1 3//1 7//1 6//1\n";

// Normals that mostly lie (all one direction) are not the file's
// surface: it is shaded, proxy and whole surface, exactly as the same
// file without them.
// A sphere as ASCII STL, every facet's normal n.
std::string stl_sfera(const Sfera &s, const char *n) {
  std::ostringstream o;
  o.precision(9);
  o << "solid sphere\n";
  for (auto [a, b, c] : s.facce) {
    o << "facet normal " << n << "\nouter loop\n";
    for (int i : {a, b, c})
      o << "vertex " << s.punti[i].x << ' ' << s.punti[i].y << ' '
        << s.punti[i].z << '\n';
    o << "endloop\nendfacet\n";
  }
  return o.str() + "endsolid sphere\n";
}

TEST(Lettore, NormaliPerLoPiuSbagliateSonoComeNessuna) {
  const Sfera sfera = icosfera(2);
  const std::string cubo_x = stl_cubo([](int) { return "1 0 0"; }),
                    cubo_zero = stl_cubo([](int) { return "0 0 0"; });
  // Beyond the store: its proxy simplified.
  const Sfera grande = icosfera(4);
  struct Caso {
    const char *nome;
    std::string testo, senza;
    const char *estensione;
    std::string detto;
  } casi[] = {
      {"STL cube, every facet 1 0 0", cubo_x, cubo_zero, "stl",
       "10 of the file's 12 facet normals point away from their faces, all "
       "of them one direction: shaded as if the file gave none\n"},
      {"STL sphere beyond the store, every facet 1 0 0",
       stl_sfera(grande, "1 0 0"), stl_sfera(grande, "0 0 0"), "stl", ""},
      {"binary STL cube, every facet 1 0 0", stl_binario_di(cubo_x),
       stl_binario_di(cubo_zero), "stl",
       "10 of the file's 12 facet normals point away from their faces, all "
       "of them one direction: shaded as if the file gave none\n"},
      {"PLY sphere, every normal 0 0 1",
       ply_sfera(sfera,
                 [](std::size_t, V) {
                   return V{0, 0, 1};
                 }),
       ply_sfera(sfera,
                 [](std::size_t, V) {
                   return V{0, 0, 0};
                 }),
       "ply", ""},
      {"OBJ cube, every normal 1 0 0",
       std::string(CUBO_OBJ) + "vn 1 0 0\n" + FACCE_CUBO_OBJ_NORMALI,
       std::string(CUBO_OBJ) + FACCE_CUBO_OBJ, "obj",
       "4 of the file's 8 point normals point away from their faces, all of "
       "them one direction: shaded as if the file gave none\n"},
  };
  for (const Caso &c : casi) {
    std::string detto;
    Letto r = leggi_e_ascolta(c.testo, c.estensione, detto);
    Letto senza = leggi_testo(c.senza, c.estensione);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    ASSERT_EQ(senza.esito, flusso::ESITO_SUPERFICIE) << c.nome;
    if (!c.detto.empty()) {
      EXPECT_EQ(detto, c.detto) << c.nome;
    }
    ASSERT_EQ(r.s->npunti, senza.s->npunti) << c.nome;
    for (int i = 0; i < r.s->npunti; ++i)
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(r.s->punti[i].coord[k], senza.s->punti[i].coord[k]) << c.nome;
        ASSERT_EQ(r.s->punti[i].normale[k], senza.s->punti[i].normale[k])
            << c.nome << ", point " << i;
      }
    ASSERT_TRUE(r.intera.presente && senza.intera.presente) << c.nome;
    const flusso::InteraLetta &w = r.intera.l, &v = senza.intera.l;
    ASSERT_EQ(w.testata.npunti, v.testata.npunti) << c.nome;
    for (std::size_t k = 0; k < 3 * std::size_t(w.testata.npunti); ++k)
      ASSERT_EQ(w.normali[k], v.normali[k]) << c.nome;
  }
  EXPECT_EQ(leggi_testo(stl_sfera(grande, "1 0 0"), "stl").s->semplificata, 1);
  // The cube comes out as a cube: flat faces, corners split three ways.
  Letto r = leggi_testo(cubo_x, "stl");
  EXPECT_EQ(r.s->npunti, 24);
  normali_proxy(*r.s, true, 1e-9, "cube");
  normali_intera(r.intera.l, true, 1e-6, "cube");
}

// ---- The surface as drawn: every face of the file, whole.

// The cube's six quadrilaterals are drawn as two triangles each, flat and
// facing into the solid, and their edges are the quadrilaterals' own four
// sides, never the diagonals the cut adds.
TEST(LettoreIntera, UnCuboDiQuadrilateriHaDodiciTriangoliEVentiquattroSpigoli) {
  Letto r = leggi_testo(CUBO_FUORI, "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_TRUE(r.intera.presente);
  EXPECT_FALSE(r.grossolana.presente);
  const flusso::InteraLetta &w = r.intera.l;
  EXPECT_EQ(w.testata.npunti, 24u);
  EXPECT_EQ(w.testata.ntriangoli, 12u);
  EXPECT_EQ(w.testata.nspigoli, 24u);
  EXPECT_EQ(w.testata.colorata, 0u);
  EXPECT_EQ(w.colori, nullptr);
  EXPECT_EQ(w.testata.triangoli_senza_colore, 12u);
  EXPECT_EQ(w.testata.spigoli_senza_colore, 24u);
  for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
    V n = normale_triangolo(w, t);
    n = {n.x / lung(n), n.y / lung(n), n.z / lung(n)};
    V centro{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const V p = pos_w(w, triangolo(w, t)[k]);
      centro = {centro.x + p.x, centro.y + p.y, centro.z + p.z};
      EXPECT_NEAR(lung(meno(nor_w(w, triangolo(w, t)[k]), n)), 0, 1e-6)
          << "triangle " << t;
    }
    EXPECT_LT(sc(n, centro), 0) << "triangle " << t;
  }
  // The cube's side is 2 of a radius of sqrt(3) before it is made 1.
  for (std::uint32_t e = 0; e < w.testata.nspigoli; ++e) {
    const std::uint32_t a = w.spigoli[2 * e], b = w.spigoli[2 * e + 1];
    EXPECT_NEAR(lung(meno(pos_w(w, a), pos_w(w, b))), 2 / std::sqrt(3.0), 1e-6)
        << "edge " << e;
    EXPECT_EQ(lung(meno(nor_w(w, a), nor_w(w, b))), 0) << "edge " << e;
  }
  intera_come_il_proxy(r, "cube");
}

// Faces the viewer's builders do not take are cut for the store and for
// drawing, and still bound their edge lines with their own outline (the
// rim of the store's pieces of them): a concave arrow, a heptagon, a
// quadrilateral bent out of its plane, a concave polygon of 12 corners;
// and a quadrilateral whose corners repeat in a row, which the store
// holds as one.
TEST(LettoreIntera, UnaFacciaTagliataTieneIlSuoContorno) {
  struct Caso {
    const char *nome, *testo, *estensione;
    std::vector<std::array<double, 3>> contorno;  // the outline, in order
  };
  // (The store's points of a face may be split where it is bent, so the
  // proxy's frame is not the outline's own: the outline is found in the
  // store's triangles.)
  std::vector<Caso> casi = {
      {"concave arrow",
       "OFF\n5 1 0\n0 0 0\n4 0 0\n4 4 0\n2 1 0\n0 4 0\n5 0 1 2 3 4\n",
       "off",
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}},
      {"bent quadrilateral",
       "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 1\n0 1 0\n4 0 1 2 3\n",
       "off",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}},
      {"corners repeated in a row",
       "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 3 0\nf 1 1 2 3 3 4 1\n",
       "obj",
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 3, 0}}},
  };
  std::string ettagono_obj, dodecagono_obj = "f";
  Caso ettagono{"heptagon", nullptr, "obj", {}},
      dodecagono{"12 corners", nullptr, "obj", {}};
  for (int i = 0; i < 7; ++i) {
    const std::array<double, 3> p = {
        std::round(1e6 * std::cos(2 * M_PI * i / 7)),
        std::round(1e6 * std::sin(2 * M_PI * i / 7)), 0};
    ettagono.contorno.push_back(p);
    ettagono_obj +=
        "v " + std::to_string(p[0]) + ' ' + std::to_string(p[1]) + " 0\n";
  }
  ettagono_obj += "f 1 2 3 4 5 6 7\n";
  for (int i = 0; i < 12; ++i) {
    // A star-ish outline: every other corner pulled in, so it is concave.
    const double r = i % 2 ? 1 : 2;
    const std::array<double, 3> p = {r * std::cos(2 * M_PI * i / 12),
                                     r * std::sin(2 * M_PI * i / 12), 0};
    dodecagono.contorno.push_back(p);
    dodecagono_obj = "v " + std::to_string(p[0]) + ' ' + std::to_string(p[1]) +
                     " 0\n" + dodecagono_obj + ' ' + std::to_string(i + 1);
  }
  dodecagono_obj += '\n';
  ettagono.testo = ettagono_obj.c_str();
  dodecagono.testo = dodecagono_obj.c_str();
  casi.push_back(ettagono);
  casi.push_back(dodecagono);
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.nome);
    Letto r = leggi_testo(c.testo, c.estensione);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    const flusso::InteraLetta &w = r.intera.l;
    const std::size_t n = c.contorno.size();
    EXPECT_EQ(w.testata.ntriangoli, n - 2);
    ASSERT_EQ(w.testata.nspigoli, n);
    // The outline is the rim of the store's triangles of the face: the
    // sides that only one of them has.
    std::vector<std::pair<V, V>> bordo;
    for (int f = 0; f < r.s->nfacce; ++f)
      for (int k = 0, nv = r.s->facce[f].nvertici; k < nv; ++k) {
        const int *v = r.s->facce[f].vertici;
        const V a = pos(*r.s, v[k]), b = pos(*r.s, v[(k + 1) % nv]);
        auto stesso = [&](const std::pair<V, V> &l) {
          return (lung(meno(l.first, a)) < 1e-12 &&
                  lung(meno(l.second, b)) < 1e-12) ||
                 (lung(meno(l.first, b)) < 1e-12 &&
                  lung(meno(l.second, a)) < 1e-12);
        };
        const auto gia = std::find_if(bordo.begin(), bordo.end(), stesso);
        if (gia == bordo.end())
          bordo.push_back({a, b});
        else
          bordo.erase(gia);
      }
    ASSERT_EQ(bordo.size(), n);
    std::vector<bool> trovato(n, false);
    for (std::uint32_t e = 0; e < w.testata.nspigoli; ++e) {
      const V a = pos_w(w, w.spigoli[2 * e]),
              b = pos_w(w, w.spigoli[2 * e + 1]);
      for (std::size_t i = 0; i < n; ++i) {
        const V p = bordo[i].first, q = bordo[i].second;
        if ((lung(meno(a, p)) < 1e-6 && lung(meno(b, q)) < 1e-6) ||
            (lung(meno(a, q)) < 1e-6 && lung(meno(b, p)) < 1e-6))
          trovato[i] = true;
      }
    }
    for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(trovato[i]) << "side " << i;
    // The triangles face one way, as the store's do.
    for (std::uint32_t t = 1; t < w.testata.ntriangoli; ++t)
      EXPECT_GT(sc(normale_triangolo(w, 0), normale_triangolo(w, t)), 0) << t;
    intera_come_il_proxy(r, c.nome);
  }
}

// The cube with a colour at each corner, 40 or 210 in each channel by the
// side of each axis its corner lies on.
float colore_angolo_cubo(double coordinata) {
  return (coordinata > 0 ? 210 : 40) / 255.0f;
}

std::string cubo_colorato_ai_punti(bool ply) {
  const char *punti[8] = {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1",
                          "-1 -1 1",  "1 -1 1",  "1 1 1",  "-1 1 1"};
  const char *facce =
      "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 3 7 6 2\n4 0 4 7 3\n4 1 2 6 5\n";
  std::ostringstream o;
  if (ply)
    o << "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\n"
         "property float y\nproperty float z\nproperty uchar red\n"
         "property uchar green\nproperty uchar blue\nelement face 6\n"
         "property list uchar int vertex_indices\nend_header\n";
  else
    o << "COFF\n8 6 0\n";
  for (const char *p : punti) {
    std::istringstream xyz(p);
    double c[3];
    xyz >> c[0] >> c[1] >> c[2];
    o << p;
    for (double v : c) o << ' ' << (v > 0 ? 210 : 40);
    o << (ply ? "\n" : " 255\n");
  }
  o << facce;
  return o.str();
}

// Colours at the corners are the file's at every point drawn, for GL to
// blend across each face; the store's faces take their corners' mean, as
// before.
TEST(LettoreIntera, IColoriAiPuntiSonoQuelliDelFile) {
  for (bool ply : {false, true}) {
    SCOPED_TRACE(ply ? "PLY" : "COFF");
    Letto r = leggi_testo(cubo_colorato_ai_punti(ply), ply ? "ply" : "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    const flusso::InteraLetta &w = r.intera.l;
    EXPECT_EQ(w.testata.npunti, 24u);
    ASSERT_EQ(w.testata.colorata, 1u);
    ASSERT_NE(w.colori, nullptr);
    EXPECT_EQ(w.testata.triangoli_senza_colore, 0u);
    EXPECT_EQ(w.testata.spigoli_senza_colore, 0u);
    for (std::uint32_t i = 0; i < w.testata.npunti; ++i) {
      const V p = pos_w(w, i);
      EXPECT_EQ(w.colori[3 * i], colore_angolo_cubo(p.x)) << i;
      EXPECT_EQ(w.colori[3 * i + 1], colore_angolo_cubo(p.y)) << i;
      EXPECT_EQ(w.colori[3 * i + 2], colore_angolo_cubo(p.z)) << i;
    }
    // Each side's mean: two of its channels are the mean of 40 and 210.
    EXPECT_EQ(r.s->colorata, 1);
    for (int f = 0; f < r.s->nfacce; ++f) {
      int medie = 0;
      for (float c : r.s->facce[f].rgb)
        medie += std::fabs(c - 125 / 255.0f) < 1e-6;
      EXPECT_EQ(medie, 2) << "face " << f;
    }
  }
}

// The side of the cube of CUBO_FUORI that a triangle of it drawn lies on,
// by the axis its inward normal runs along: -z, +z, -y, +y, -x, +x are
// sides 0 to 5 of the file.
int lato_del_cubo(V n) {
  const double a[3] = {n.x, n.y, n.z};
  int k = 0;
  for (int j = 1; j < 3; ++j)
    if (std::fabs(a[j]) > std::fabs(a[k])) k = j;
  const int per_asse[3][2] = {{5, 4}, {3, 2}, {1, 0}};
  return per_asse[k][a[k] < 0 ? 0 : 1];
}

// Each side of the cube with vertices of its own, their colours those of
// the corner-coloured cube but for blue, which tells the sides apart: the
// vertices of one position differ in colour, and each corner keeps its
// own through the welding and the winding inward. One vertex more, named
// by no face, makes their count no multiple of three.
TEST(LettoreIntera,
     IColoriDiVerticiDiversiNelloStessoPostoRestanoAiLoroAngoli) {
  const int punti[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int facce[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  auto blu = [](int lato) { return 30 * lato + 20; };
  std::ostringstream o;
  o << "COFF\n25 6 0\n";
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const int *p = punti[facce[f][k]];
      o << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << (p[0] > 0 ? 210 : 40)
        << ' ' << (p[1] > 0 ? 210 : 40) << ' ' << blu(f) << " 255\n";
    }
  o << "5 5 5 0 0 0 255\n";
  for (int f = 0; f < 6; ++f)
    o << "4 " << 4 * f << ' ' << 4 * f + 1 << ' ' << 4 * f + 2 << ' '
      << 4 * f + 3 << '\n';
  Letto r = leggi_testo(o.str(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_file, 8);
  ASSERT_TRUE(r.intera.presente);
  const flusso::InteraLetta &w = r.intera.l;
  ASSERT_EQ(w.testata.colorata, 1u);
  EXPECT_EQ(w.testata.npunti, 24u);
  for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
    const int lato = lato_del_cubo(normale_triangolo(w, t));
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t i = triangolo(w, t)[k];
      const V p = pos_w(w, i);
      EXPECT_EQ(w.colori[3 * i], colore_angolo_cubo(p.x)) << t;
      EXPECT_EQ(w.colori[3 * i + 1], colore_angolo_cubo(p.y)) << t;
      EXPECT_EQ(w.colori[3 * i + 2], blu(lato) / 255.0f) << t;
    }
  }
}

// Faces of their own colour: each triangle's points carry its face's, so
// the points where sides of different colours meet are split; faces
// without a colour come first, and keep none.
TEST(LettoreIntera, IColoriDelleFacceSonoEsatti) {
  const float colori[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                              {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  const char *facce[6] = {"4 0 3 2 1", "4 4 5 6 7", "4 0 1 5 4",
                          "4 3 7 6 2", "4 0 4 7 3", "4 1 2 6 5"};
  for (int senza = 0; senza <= 2; senza += 2) {
    SCOPED_TRACE(std::to_string(senza) + " sides without a colour");
    std::ostringstream o;
    o << "OFF\n8 6 0\n-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n"
         "1 1 1\n-1 1 1\n";
    for (int f = 0; f < 6; ++f) {
      o << facce[f];
      if (f >= senza)
        for (float c : colori[f]) o << ' ' << int(255 * c);
      o << '\n';
    }
    Letto r = leggi_testo(o.str(), "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    const flusso::InteraLetta &w = r.intera.l;
    ASSERT_EQ(w.testata.colorata, 1u);
    EXPECT_EQ(w.testata.npunti, 24u);
    EXPECT_EQ(w.testata.triangoli_senza_colore, std::uint32_t(2 * senza));
    EXPECT_EQ(w.testata.spigoli_senza_colore, std::uint32_t(4 * senza));
    for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
      const int lato = lato_del_cubo(normale_triangolo(w, t));
      EXPECT_EQ(t < w.testata.triangoli_senza_colore, lato < senza) << t;
      if (lato < senza) continue;
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(stesso_rgb(w.colori + 3 * triangolo(w, t)[k], colori[lato]))
            << "triangle " << t << ", side " << lato;
    }
    for (std::uint32_t e = 0; e < w.testata.nspigoli; ++e) {
      const std::uint32_t a = w.spigoli[2 * e], b = w.spigoli[2 * e + 1];
      EXPECT_TRUE(stesso_rgb(w.colori + 3 * a, w.colori + 3 * b)) << e;
    }
  }
}

// A file that fits the store but whose crease split would pass its
// points: 150 cubes apart, 1200 points that the split makes 3600. The
// store holds the file as it is, smooth (each corner's normal the mean of
// its three sides'); the surface as drawn is split.
TEST(LettoreIntera, UnFileCheEntraNonESemplificatoPerLePieghe) {
  std::ostringstream o;
  const int cubi = 150;
  o << "OFF\n" << 8 * cubi << ' ' << 6 * cubi << " 0\n";
  for (int c = 0; c < cubi; ++c)
    for (int k = 0; k < 8; ++k)
      o << 3 * (c % 10) + (k & 1) << ' ' << 3 * (c / 10) + ((k >> 1) & 1) << ' '
        << ((k >> 2) & 1) << '\n';
  const int quad[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int c = 0; c < cubi; ++c)
    for (const int *q : quad)
      o << "4 " << 8 * c + q[0] << ' ' << 8 * c + q[1] << ' ' << 8 * c + q[2]
        << ' ' << 8 * c + q[3] << '\n';
  Letto r = leggi_testo(o.str(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->semplificata, 0);
  EXPECT_EQ(r.s->errore, 0.0);
  EXPECT_EQ(r.s->smussato, 1);
  EXPECT_EQ(r.s->npunti, 8 * cubi);
  EXPECT_EQ(r.s->nfacce, 6 * cubi);
  for (int i = 0; i < r.s->npunti; ++i) {
    const V n = nor(*r.s, i);
    EXPECT_NEAR(std::fabs(n.x), 1 / std::sqrt(3.0), 1e-12) << i;
    EXPECT_NEAR(std::fabs(n.y), 1 / std::sqrt(3.0), 1e-12) << i;
    EXPECT_NEAR(std::fabs(n.z), 1 / std::sqrt(3.0), 1e-12) << i;
  }
  normali_concordi(*r.s, true, false);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_EQ(r.intera.l.testata.npunti, 24u * cubi);
  EXPECT_EQ(r.intera.l.testata.ntriangoli, 12u * cubi);
  EXPECT_EQ(r.intera.l.testata.nspigoli, 24u * cubi);
}

// A sphere bigger than the store: the store holds it simplified, and the
// surface as drawn is every triangle of it, in the store's frame, its
// points about 1 from the proxy's centre.
TEST(LettoreIntera, UnFileOltreLoStoreEDisegnatoTutto) {
  Sfera sfera = icosfera(5);  // 10242 points, 20480 triangles
  Letto r = leggi_testo(off_di(sfera), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->semplificata, 1);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_FALSE(r.grossolana.presente);
  const flusso::InteraLetta &w = r.intera.l;
  EXPECT_EQ(w.testata.ntriangoli, 20480u);
  EXPECT_EQ(w.testata.nspigoli, 3 * 20480u);
  EXPECT_EQ(w.testata.npunti, 10242u);
  double vicino = 1e9, lontano = 0;
  for (std::uint32_t i = 0; i < w.testata.npunti; ++i) {
    vicino = std::min(vicino, lung(pos_w(w, i)));
    lontano = std::max(lontano, lung(pos_w(w, i)));
    EXPECT_LT(sc(nor_w(w, i), pos_w(w, i)), 0) << i;
  }
  EXPECT_NEAR(vicino, 1, 0.01);
  EXPECT_NEAR(lontano, 1, 0.01);
  for (std::uint32_t t = 0; t < w.testata.ntriangoli; ++t) {
    const V p = pos_w(w, triangolo(w, t)[0]);
    EXPECT_LT(sc(normale_triangolo(w, t), p), 0) << t;
  }
}

// ---- Node transforms: one triangle placed by two nodes, one nested.

const char *const NODI_DAE = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tri">
      <mesh>
        <source id="tri-pos">
          <float_array id="tri-pos-a" count="9">0 0 0 1 0 0 0 1 0</float_array>
          <technique_common>
            <accessor source="#tri-pos-a" count="3" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/>
              <param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="tri-v"><input semantic="POSITION" source="#tri-pos"/></vertices>
        <triangles count="1"><input semantic="VERTEX" source="#tri-v" offset="0"/><p>0 1 2</p></triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scena">
      <node id="a"><translate>10 0 0</translate><instance_geometry url="#tri"/></node>
      <node id="b"><translate>-10 0 0</translate>
        <node id="c"><translate>0 5 0</translate><instance_geometry url="#tri"/></node>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scena"/></scene>
</COLLADA>
)";

TEST(Lettore, LeTrasformazioniDeiNodiSonoApplicate) {
  Letto r = leggi_testo(NODI_DAE, "dae");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_EQ(r.s->npunti, 6);
  EXPECT_EQ(r.s->nfacce, 2);
  std::vector<V> attesi = {{10, 0, 0},  {11, 0, 0}, {10, 1, 0},
                           {-10, 5, 0}, {-9, 5, 0}, {-10, 6, 0}};
  V media{0, 0, 0};
  for (V p : attesi) media = {media.x + p.x / 6, media.y + p.y / 6, 0};
  double raggio = 0;
  for (V p : attesi) raggio = std::max(raggio, lung(meno(p, media)));
  for (V p : attesi) {
    V q = meno(p, media);
    q = {q.x / raggio, q.y / raggio, q.z / raggio};
    bool trovato = false;
    for (int i = 0; i < r.s->npunti; ++i)
      trovato = trovato || lung(meno(pos(*r.s, i), q)) < 1e-6;
    EXPECT_TRUE(trovato) << p.x << ' ' << p.y << ' ' << p.z;
  }
}

// A cube placed twice, once through a mirror: the mirror turns its
// outlines over, and each cube must still face into itself.
const char *const CUBI_DAE = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="cubo">
      <mesh>
        <source id="cubo-pos">
          <float_array id="cubo-pos-a" count="24">-1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1 -1 -1 1 1 -1 1 1 1 1 -1 1 1</float_array>
          <technique_common>
            <accessor source="#cubo-pos-a" count="8" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/>
              <param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="cubo-v"><input semantic="POSITION" source="#cubo-pos"/></vertices>
        <polylist count="6"><input semantic="VERTEX" source="#cubo-v" offset="0"/>
          <vcount>4 4 4 4 4 4</vcount>
          <p>0 3 2 1 4 5 6 7 0 1 5 4 3 7 6 2 0 4 7 3 1 2 6 5</p>
        </polylist>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scena">
      <node id="a"><translate>3 0 0</translate><instance_geometry url="#cubo"/></node>
      <node id="b"><translate>-3 0 0</translate><scale>-1 1 1</scale><instance_geometry url="#cubo"/></node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scena"/></scene>
</COLLADA>
)";

TEST(Lettore, UnoSpecchioNonRovesciaLeFacce) {
  Letto r = leggi_testo(CUBI_DAE, "dae");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_EQ(r.s->npunti, 48);
  ASSERT_EQ(conta_lati(*r.s, 4), 12);
  for (int f = 0; f < r.s->nfacce; ++f) {
    V centro{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      V p = pos(*r.s, r.s->facce[f].vertici[k]);
      centro = {centro.x + p.x / 4, centro.y + p.y / 4, centro.z + p.z / 4};
    }
    // The cubes are centred at x = +-3 before the radius is made 1.
    double raggio = std::sqrt(16.0 + 1 + 1);
    V cubo{(centro.x > 0 ? 3 : -3) / raggio, 0, 0};
    EXPECT_LT(sc(normale_faccia(*r.s, f), meno(centro, cubo)), 0)
        << "face " << f;
  }
}

// ---- Over capacity.

void dentro_i_limiti(const Letto &r, const char *nome) {
  EXPECT_EQ(r.s->semplificata, 1) << nome;
  EXPECT_LE(r.s->npunti, flusso::MAX_PUNTI_FLUSSO) << nome;
  EXPECT_LE(r.s->nfacce, flusso::MAX_FACCE_FLUSSO) << nome;
  EXPECT_LE(r.s->errore, 0.01) << nome;
  EXPECT_GT(r.s->errore, 0) << nome;
  // Still a sphere: every point as far from the middle of its box as
  // every other, as the sphere's own points were. (The mean the surface is
  // centred on moves with where the simplifier left points.)
  V minimo{1e9, 1e9, 1e9}, massimo{-1e9, -1e9, -1e9};
  for (int i = 0; i < r.s->npunti; ++i) {
    V p = pos(*r.s, i);
    minimo = {std::min(minimo.x, p.x), std::min(minimo.y, p.y),
              std::min(minimo.z, p.z)};
    massimo = {std::max(massimo.x, p.x), std::max(massimo.y, p.y),
               std::max(massimo.z, p.z)};
  }
  V centro{(minimo.x + massimo.x) / 2, (minimo.y + massimo.y) / 2,
           (minimo.z + massimo.z) / 2};
  double vicino = 1e9, lontano = 0;
  for (int i = 0; i < r.s->npunti; ++i) {
    vicino = std::min(vicino, lung(meno(pos(*r.s, i), centro)));
    lontano = std::max(lontano, lung(meno(pos(*r.s, i), centro)));
  }
  EXPECT_LT(lontano / vicino, 1.01) << nome;
  EXPECT_EQ(r.s->smussato, 1) << nome;
  EXPECT_LT(volume(*r.s), 0) << nome;
}

TEST(Lettore, UnFileOltreLaCapacitaESemplificatoSottoEntrambiILimiti) {
  Sfera sfera = icosfera(5);  // 10242 points, 20480 triangles
  Letto r = leggi_testo(off_di(sfera), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_file, 10242);
  EXPECT_EQ(r.s->facce_file, 20480);
  dentro_i_limiti(r, "sphere of 20480 triangles");
  normali_concordi(*r.s, false);
}

TEST(Lettore, SeL1PercentoNonBastaIlVeroErroreEDetto) {
  // Rough ground: 120 x 120 quadrilaterals at heights of noise, which no
  // 4000 faces follow within a hundredth of its size.
  const int n = 120;
  std::ostringstream o;
  o << "OFF\n" << (n + 1) * (n + 1) << ' ' << n * n << " 0\n";
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      double rumore = std::sin(i * 12.9898 + j * 78.233) * 43758.5453;
      o << double(i) / n << ' ' << double(j) / n << ' '
        << 0.2 * (rumore - std::floor(rumore)) << '\n';
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int a = i * (n + 1) + j;
      o << "4 " << a << ' ' << a + 1 << ' ' << a + n + 2 << ' ' << a + n + 1
        << '\n';
    }
  Letto r = leggi_testo(o.str(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->semplificata, 1);
  EXPECT_LE(r.s->npunti, flusso::MAX_PUNTI_FLUSSO);
  EXPECT_LE(r.s->nfacce, flusso::MAX_FACCE_FLUSSO);
  EXPECT_GT(r.s->errore, 0.01);
  EXPECT_LE(r.s->errore, 1.0);
}

TEST(Lettore, TroppiPuntiMaPocheFacceSonoSemplificati) {
  // 1001 loose triangles: 3003 points, too many, in 1001 faces, few. The
  // simplifier must be asked for fewer faces than it is given, never more.
  const int n = 1001;
  std::ostringstream o;
  o << "OFF\n" << 3 * n << ' ' << n << " 0\n";
  for (int i = 0; i < n; ++i) {
    const double x = (i % 40) * 3.0, y = (i / 40) * 3.0;
    o << x << ' ' << y << " 0\n"
      << x + 1 << ' ' << y << " 0\n"
      << x << ' ' << y + 1 << " 0\n";
  }
  for (int i = 0; i < n; ++i)
    o << "3 " << 3 * i << ' ' << 3 * i + 1 << ' ' << 3 * i + 2 << '\n';
  Letto r = leggi_testo(o.str(), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->punti_file, 3 * n);
  EXPECT_EQ(r.s->semplificata, 1);
  EXPECT_LE(r.s->npunti, flusso::MAX_PUNTI_FLUSSO);
  EXPECT_LT(r.s->nfacce, n);
}

TEST(Lettore, IColoriPassanoPerLaSemplificazione) {
  Letto r = leggi_testo(off_di(icosfera(5), true), "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_EQ(r.s->semplificata, 1);
  EXPECT_EQ(r.s->colorata, 1);
  // Away from the equator every face keeps its half's colour.
  for (int f = 0; f < r.s->nfacce; ++f) {
    const int *v = r.s->facce[f].vertici;
    double z = (pos(*r.s, v[0]).z + pos(*r.s, v[1]).z + pos(*r.s, v[2]).z) / 3;
    if (std::fabs(z) < 0.2) continue;
    const float *c = r.s->facce[f].rgb;
    EXPECT_EQ(c[0], z > 0 ? 1.0f : 0.0f) << "face " << f;
    EXPECT_EQ(c[2], z > 0 ? 0.0f : 1.0f) << "face " << f;
  }
}

// Faces that the file leaves without a colour while others have one keep
// none through the stages after reading: the cutting of a heptagon into
// triangles, and the simplifier's means of colours at points (an
// uncoloured face must not become black, nor darken its neighbours).
TEST(Lettore, LeFacceSenzaColoreRestanoSenzaColore) {
  lettore::Maglia m;
  for (int i = 0; i < 7; ++i)
    m.posizioni.insert(m.posizioni.end(), {std::cos(2 * M_PI * i / 7),
                                           std::sin(2 * M_PI * i / 7), 0.0});
  m.posizioni.insert(m.posizioni.end(), {0.0, 0.0, -1.0});
  m.angoli = {0, 1, 2, 3, 4, 5, 6, 0, 7, 1};
  m.inizi = {0, 7, 10};
  m.colori = {lettore::SENZA_COLORE, 0, 0, 1, 0.5f, 0};
  const flusso::Uscita nulla = [](const unsigned char *, std::size_t) {};
  flusso::Avanzamento a(nulla);
  ASSERT_EQ(lettore::sistema_facce(m, a), 2u);
  ASSERT_EQ(m.nfacce(), 6u);
  for (std::size_t f = 0; f < 5; ++f)
    EXPECT_TRUE(lettore::senza_colore(&m.colori[3 * f])) << "face " << f;
  EXPECT_EQ(m.colori[15], 1.0f);
  EXPECT_EQ(m.colori[16], 0.5f);

  // A sphere too big for the stream, its northern half coloured.
  Sfera sfera = icosfera(5);
  lettore::Maglia g;
  for (V p : sfera.punti)
    g.posizioni.insert(g.posizioni.end(), {p.x, p.y, p.z});
  for (auto [p, q, r] : sfera.facce) {
    g.angoli.insert(g.angoli.end(),
                    {std::uint32_t(p), std::uint32_t(q), std::uint32_t(r)});
    g.chiudi_faccia();
    bool nord = sfera.punti[p].z + sfera.punti[q].z + sfera.punti[r].z > 0;
    g.colori.insert(g.colori.end(), {nord ? 0.2f : lettore::SENZA_COLORE,
                                     nord ? 0.4f : 0.0f, nord ? 0.6f : 0.0f});
  }
  double errore = 0;
  ASSERT_TRUE(lettore::semplifica(g, errore, a));
  int senza = 0, colorate = 0;
  for (std::size_t f = 0; f < g.nfacce(); ++f) {
    double z = 0;
    for (int k = 0; k < 3; ++k) z += g.punto(g.faccia(f)[k])[2] / 3;
    const float *c = &g.colori[3 * f];
    if (z < -0.1) {
      EXPECT_TRUE(lettore::senza_colore(c)) << "face " << f;
      ++senza;
    } else if (z > 0.1) {
      EXPECT_NEAR(c[0], 0.2f, 1e-6) << "face " << f;
      EXPECT_NEAR(c[1], 0.4f, 1e-6) << "face " << f;
      EXPECT_NEAR(c[2], 0.6f, 1e-6) << "face " << f;
      ++colorate;
    } else {
      // By the equator a face is coloured or not, never darkened.
      EXPECT_TRUE(lettore::senza_colore(c) || std::fabs(c[2] - 0.6f) < 1e-6)
          << "face " << f;
    }
  }
  EXPECT_GT(senza, 100);
  EXPECT_GT(colorate, 100);
}

// A piece with an open side, whichever way the file winds it, is lit on
// the side that faces the viewer (who looks down -z): its normals point
// away from the viewer, as the front of a closed surface's do. A closed
// surface stays turned inward (the tests above).
TEST(Lettore, UnaSuperficieApertaMostraIlLatoIlluminato) {
  struct Caso {
    const char *nome, *testo;
  } casi[] = {
      {"triangle wound counter-clockwise",
       "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
      {"triangle wound clockwise",
       "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 2 1\n"},
      // A roof of two slopes, tilted towards the viewer, open at its ends.
      {"roof",
       "OFF\n6 2 0\n0 0 0\n1 0 0.6\n2 0 0\n0 1 0\n1 1 0.6\n2 1 0\n"
       "4 0 1 4 3\n4 1 2 5 4\n"},
  };
  for (const Caso &c : casi) {
    Letto r = leggi_testo(c.testo, "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    for (int f = 0; f < r.s->nfacce; ++f) {
      EXPECT_LT(normale_faccia(*r.s, f).z, 0) << c.nome << ", face " << f;
      for (int k = 0; k < r.s->facce[f].nvertici; ++k)
        EXPECT_LT(nor(*r.s, r.s->facce[f].vertici[k]).z, 0) << c.nome;
    }
  }
}

// A sphere with a hole of one face, in its front or in its back, wound
// either way: it shows as much of its outside as of its inside, and stays
// turned inward like a closed one.
TEST(Lettore, UnGuscioColBucoRestaRivoltoDentro) {
  for (int caso = 0; caso < 4; ++caso) {
    const bool davanti = caso & 1, dentro = caso & 2;
    Sfera s = icosfera(2);
    auto z = [&](const std::array<int, 3> &f) {
      return s.punti[f[0]].z + s.punti[f[1]].z + s.punti[f[2]].z;
    };
    auto buco = std::max_element(
        s.facce.begin(), s.facce.end(),
        [&](const auto &a, const auto &b) { return davanti == (z(a) < z(b)); });
    s.facce.erase(buco);
    if (dentro)
      for (auto &f : s.facce) std::swap(f[1], f[2]);
    Letto r = leggi_testo(off_di(s), "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_LT(volume(*r.s), 0) << "hole " << (davanti ? "in front" : "behind")
                               << ", wound " << (dentro ? "in" : "out");
  }
}

// A binary PLY of about a million triangles, written here and read from
// disk as a user's file would be; the stages' times go to the log.
struct SferaUV {
  std::vector<float> punti;  // x, y, z of each
  std::vector<std::array<int, 3>> facce;
};

SferaUV sfera_uv(int paralleli, int meridiani) {
  SferaUV s;
  std::vector<float> &punti = s.punti;
  for (int i = 1; i < paralleli; ++i)
    for (int j = 0; j < meridiani; ++j) {
      double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
      punti.insert(punti.end(),
                   {float(std::sin(t) * std::cos(f)),
                    float(std::sin(t) * std::sin(f)), float(std::cos(t))});
    }
  int poli = (paralleli - 1) * meridiani;
  punti.insert(punti.end(), {0, 0, 1, 0, 0, -1});
  std::vector<std::array<int, 3>> &facce = s.facce;
  auto p = [&](int i, int j) { return (i - 1) * meridiani + j % meridiani; };
  for (int j = 0; j < meridiani; ++j) {
    facce.push_back({poli, p(1, j), p(1, j + 1)});
    facce.push_back({poli + 1, p(paralleli - 1, j + 1), p(paralleli - 1, j)});
    for (int i = 1; i + 1 < paralleli; ++i) {
      facce.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
      facce.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
    }
  }
  return s;
}

void scrivi_ply_sfera(const std::string &percorso, int paralleli,
                      int meridiani) {
  const SferaUV s = sfera_uv(paralleli, meridiani);
  const std::vector<float> &punti = s.punti;
  const std::vector<std::array<int, 3>> &facce = s.facce;
  std::ofstream o(percorso, std::ios::binary);
  o << "ply\nformat binary_little_endian 1.0\nelement vertex "
    << punti.size() / 3
    << "\nproperty float x\nproperty float y\nproperty float z\n"
       "element face "
    << facce.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
  o.write(reinterpret_cast<const char *>(punti.data()),
          static_cast<std::streamsize>(punti.size() * sizeof(float)));
  for (const auto &f : facce) {
    o.put(3);
    o.write(reinterpret_cast<const char *>(f.data()), 3 * sizeof(int));
  }
}

TEST(Lettore, UnPlyDiUnMilioneDiTriangoliSiApreEntraNeiLimiti) {
  fs::path percorso = fs::temp_directory_path() /
                      ("curvalia_milione_" + std::to_string(getpid()) + ".ply");
  scrivi_ply_sfera(percorso.string(), 501, 1000);  // 1,000,000 triangles
  auto inizio = std::chrono::steady_clock::now();
  Letto r = leggi_percorso(percorso.string());
  double totale =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio)
          .count();
  fs::remove(percorso);
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->facce_file, 1000000);
  dentro_i_limiti(r, "sphere of a million triangles");
  const char *nomi[] = {"reading", "welding", "simplifying", "sending"};
  // A stage the reader does not report (sending, which has no steps)
  // starts where the next one does: it takes no time of its own here.
  double inizi[flusso::NUMERO_FASI + 1] = {};
  bool visti[flusso::NUMERO_FASI] = {};
  for (auto [t, fase] : r.avanzamenti)
    if (!visti[fase]) inizi[fase] = t, visti[fase] = true;
  inizi[flusso::NUMERO_FASI] = totale;
  for (int f = flusso::NUMERO_FASI - 1; f >= 0; --f)
    if (!visti[f]) inizi[f] = inizi[f + 1];
  std::printf(
      "1M triangles: %d points, %d faces, error %.3f %%; total %.3f s; %zu "
      "progress records\n",
      r.s->npunti, r.s->nfacce, 100 * r.s->errore, totale,
      r.avanzamenti.size());
  for (int f = 0; f < flusso::NUMERO_FASI; ++f)
    std::printf("  %-12s from %.3f s, %.3f s\n", nomi[f], inizi[f],
                inizi[f + 1] - inizi[f]);
  // After the proxy, the surface as drawn: made, then sent.
  for (auto [t, tipo] : r.record)
    if (tipo != flusso::RECORD_AVANZAMENTO)
      std::printf("  record %c at %.3f s\n", tipo, t);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_EQ(r.intera.l.testata.ntriangoli, 1000000u);
  ASSERT_TRUE(r.grossolana.presente);
  EXPECT_LE(r.grossolana.l.testata.ntriangoli,
            flusso::MAX_TRIANGOLI_GROSSOLANA);
}

// A stream's records but its progress ones.
std::vector<unsigned char> senza_avanzamento(
    const std::vector<unsigned char> &flusso) {
  std::vector<unsigned char> resto;
  for (std::size_t i = 0; i + flusso::TESTATA_RECORD <= flusso.size();) {
    std::uint32_t n;
    std::memcpy(&n, &flusso[i + 1], sizeof n);
    const std::size_t fine =
        std::min(flusso.size(), i + flusso::TESTATA_RECORD + n);
    if (flusso[i] != flusso::RECORD_AVANZAMENTO)
      resto.insert(resto.end(), flusso.begin() + std::ptrdiff_t(i),
                   flusso.begin() + std::ptrdiff_t(fine));
    i = fine;
  }
  return resto;
}

// The whole stream is the same however many threads the stages of the
// surface as drawn, and the reading of a text file, take: spheres past the
// store and within it, smooth and creased, wound alike or not, closed or
// open, with the file's normals; OFF and ASCII PLY with comments, colours
// and quadrilaterals; and the words of a file that goes wrong late.
TEST(LettoreIntera, IlFlussoNonDipendeDaiFili) {
  const auto off = [](const SferaUV &s, bool normali, int rovesciata_ogni,
                      bool mezza) {
    std::ostringstream o;
    std::size_t facce = 0;
    for (std::size_t f = 0; f < s.facce.size(); ++f)
      facce += !mezza || f % 4 < 2;
    o << (normali ? "NOFF\n" : "OFF\n") << s.punti.size() / 3 << ' ' << facce
      << " 0\n";
    for (std::size_t i = 0; i < s.punti.size(); i += 3) {
      o << s.punti[i] << ' ' << s.punti[i + 1] << ' ' << s.punti[i + 2];
      if (normali)
        o << ' ' << s.punti[i] << ' ' << s.punti[i + 1] << ' '
          << s.punti[i + 2];
      o << '\n';
    }
    for (std::size_t f = 0; f < s.facce.size(); ++f) {
      if (mezza && f % 4 >= 2) continue;
      std::array<int, 3> c = s.facce[f];
      if (rovesciata_ogni > 0 && f % std::size_t(rovesciata_ogni) == 0)
        std::swap(c[1], c[2]);
      o << "3 " << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    }
    return o.str();
  };
  // Its faces as text, two triangles now and then one quadrilateral, with
  // comments (with commenti) and colours: of each point, on the scale of
  // 0 to 255 or of 0 to 1 from point to point, and of some faces.
  const auto facce_testo = [](const SferaUV &s, bool commenti, bool colori,
                              std::size_t &quante) {
    std::ostringstream o;
    quante = 0;
    for (std::size_t f = 0; f < s.facce.size(); ++f, ++quante) {
      const std::array<int, 3> &c = s.facce[f];
      if (commenti && f % 50 == 0) o << "# faces from " << f << "\n";
      if (f + 1 < s.facce.size() && f % 3 == 0 && s.facce[f + 1][0] == c[0] &&
          s.facce[f + 1][1] == c[2])
        o << "4 " << c[0] << ' ' << c[1] << ' ' << c[2] << ' '
          << s.facce[++f][2];
      else
        o << "3 " << c[0] << ' ' << c[1] << ' ' << c[2];
      if (colori && f % 5 == 0) o << ' ' << f % 256 << " 40 200";
      o << (commenti && f % 9 == 0 ? " # a face\n" : "\n");
    }
    return o.str();
  };
  const auto coff = [&](const SferaUV &s) {
    std::ostringstream o;
    for (std::size_t i = 0; i < s.punti.size(); i += 3) {
      if (i % 300 == 0) o << "\n# points from " << i / 3 << "\n";
      o << s.punti[i] << ' ' << s.punti[i + 1] << ' ' << s.punti[i + 2];
      if (i % 2 == 0)
        o << ' ' << i % 256 << " 128 64\n";
      else
        o << " 0.25 0.5 " << s.punti[i + 2] * s.punti[i + 2] << "\n";
    }
    std::size_t facce;
    const std::string f = facce_testo(s, true, true, facce);
    return "# a sphere\nCOFF\n" + std::to_string(s.punti.size() / 3) + ' ' +
           std::to_string(facce) + " 0\n" + o.str() + f;
  };
  const auto ply = [&](const SferaUV &s) {
    std::ostringstream o;
    for (std::size_t i = 0; i < s.punti.size(); i += 3)
      o << s.punti[i] << ' ' << s.punti[i + 1] << ' ' << s.punti[i + 2] << ' '
        << s.punti[i] << ' ' << s.punti[i + 1] << ' ' << s.punti[i + 2] << ' '
        << i % 256 << " 90 " << 255 - i % 256 << "\n";
    std::size_t facce;
    const std::string f = facce_testo(s, false, false, facce);
    return "ply\nformat ascii 1.0\ncomment a sphere\nelement vertex " +
           std::to_string(s.punti.size() / 3) +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
           "element face " +
           std::to_string(facce) +
           "\nproperty list uchar int vertex_indices\nend_header\n" + o.str() +
           f;
  };
  const SferaUV fine = sfera_uv(40, 90), grossa = sfera_uv(6, 7);
  std::string guasta = coff(fine);
  guasta.replace(guasta.find("\n3 ", guasta.size() * 5 / 6), 3, "\n3 9999999");
  const struct {
    const char *nome;
    std::string testo;
    const char *estensione;
  } casi[] = {
      {"smooth, past the store", off(fine, false, 0, false), "off"},
      {"every 7th face turned over", off(fine, false, 7, false), "off"},
      {"open", off(fine, false, 0, true), "off"},
      {"the file's normals", off(fine, true, 0, false), "off"},
      {"creased, within the store", off(grossa, false, 0, false), "off"},
      // Big enough for the coarse pass to be begun beside the weld.
      {"the coarse pass beside the weld",
       off(sfera_uv(300, 720), false, 0, false), "off"},
      {"OFF: comments, colours, quadrilaterals", coff(fine), "off"},
      {"ASCII PLY: normals, colours, quadrilaterals", ply(fine), "ply"},
      {"OFF: a face late in the file names a point it lacks", guasta, "off"},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    lettore::fili_imposti = 1;
    const Letto uno = leggi_testo(c.testo, c.estensione);
    if (c.testo != guasta) {
      ASSERT_EQ(uno.esito, flusso::ESITO_SUPERFICIE) << uno.motivo;
      ASSERT_TRUE(uno.intera.presente);
    } else {
      EXPECT_EQ(uno.esito, flusso::ESITO_ERRORE);
      EXPECT_NE(uno.motivo.find("names point 9999999"), std::string::npos)
          << uno.motivo;
    }
    for (unsigned fili : {2u, 3u, 7u}) {
      lettore::fili_imposti = fili;
      const Letto piu = leggi_testo(c.testo, c.estensione);
      // How often progress is told may follow the blocks; the rest not.
      EXPECT_TRUE(senza_avanzamento(piu.dati_flusso) ==
                  senza_avanzamento(uno.dati_flusso))
          << fili << " threads";
      EXPECT_EQ(piu.motivo, uno.motivo) << fili << " threads";
    }
  }
  lettore::fili_imposti = 0;
}

// The weld numbers the points as meshoptimizer's remap does, the first
// met first, whatever the threads: points repeated near and far, all one,
// all distinct, and bytes that differ only in a zero's sign or a NaN's.
TEST(Lettore, LaSaldaturaSuiFiliNumeraComeMeshoptimizer) {
  std::vector<std::vector<double>> casi;
  std::vector<double> ripetuti;
  for (std::uint64_t i = 0; i < 300000; ++i)
    for (std::uint64_t k = 0; k < 3; ++k)
      ripetuti.push_back(
          double((i * 7919 + k * 104729) % 65537 % (i % 5 + 1 + i / 97)));
  casi.push_back(ripetuti);
  casi.push_back(std::vector<double>(3 * 70000, 0.25));
  std::vector<double> distinti;
  for (int i = 0; i < 90000; ++i)
    distinti.insert(distinti.end(), {double(i), 1, 2});
  casi.push_back(distinti);
  casi.push_back({0.0, 0, 0, -0.0, 0, 0, NAN, 1, 1, NAN, 1, 1, 0, 0, 0});
  for (const std::vector<double> &p : casi) {
    const std::size_t n = p.size() / 3;
    std::vector<unsigned> atteso(n);
    const std::size_t unici_attesi = meshopt_generateVertexRemap(
        atteso.data(), nullptr, n, p.data(), n, 3 * sizeof(double));
    for (unsigned fili : {1u, 2u, 5u, 8u}) {
      SCOPED_TRACE(std::to_string(n) + " points, " + std::to_string(fili) +
                   " threads");
      lettore::fili_imposti = fili;
      std::vector<unsigned> mappa;
      std::vector<std::uint32_t> originali;
      EXPECT_EQ(lettore::mappa_saldatura(p, mappa, originali), unici_attesi);
      EXPECT_EQ(mappa, atteso);
      for (std::size_t k = 0; k < originali.size(); ++k)
        EXPECT_EQ(atteso[originali[k]], k);
    }
  }
  lettore::fili_imposti = 0;
}

// A binary PLY sphere whose points' colours change smoothly from pole to
// pole.
void scrivi_ply_sfera_colorata(const std::string &percorso, int paralleli,
                               int meridiani) {
  const SferaUV s = sfera_uv(paralleli, meridiani);
  std::ofstream o(percorso, std::ios::binary);
  o << "ply\nformat binary_little_endian 1.0\nelement vertex "
    << s.punti.size() / 3
    << "\nproperty float x\nproperty float y\nproperty float z\n"
       "property uchar red\nproperty uchar green\nproperty uchar blue\n"
       "element face "
    << s.facce.size()
    << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (std::size_t i = 0; i < s.punti.size(); i += 3) {
    o.write(reinterpret_cast<const char *>(&s.punti[i]), 3 * sizeof(float));
    const auto rosso =
        static_cast<unsigned char>((s.punti[i + 2] + 1) * 127.5f);
    o.put(char(rosso)).put(char(80)).put(char(255 - rosso));
  }
  for (const auto &f : s.facce) {
    o.put(3);
    o.write(reinterpret_cast<const char *>(f.data()), 3 * sizeof(int));
  }
}

// Past 100 000 triangles a coarser level comes before the whole surface:
// within its bound, simplified from the surface as drawn, on points that
// are the surface's own, each with its own normal and colour.
TEST(LettoreIntera, PiuDiCentomilaTriangoliHannoUnLivelloPiuGrossolano) {
  const fs::path percorso =
      fs::temp_directory_path() /
      ("curvalia_grossolana_" + std::to_string(getpid()) + ".ply");
  scrivi_ply_sfera_colorata(percorso.string(), 201, 300);  // 120,000
  Letto r = leggi_percorso(percorso.string());
  fs::remove(percorso);
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_TRUE(r.intera.presente);
  ASSERT_TRUE(r.grossolana.presente);
  const flusso::InteraLetta &w = r.intera.l, &g = r.grossolana.l;
  EXPECT_EQ(w.testata.ntriangoli, 120000u);
  EXPECT_GT(g.testata.ntriangoli, flusso::MAX_TRIANGOLI_GROSSOLANA / 2);
  EXPECT_LE(g.testata.ntriangoli, flusso::MAX_TRIANGOLI_GROSSOLANA);
  EXPECT_EQ(g.testata.nspigoli, 3 * g.testata.ntriangoli);
  ASSERT_EQ(g.testata.colorata, 1u);
  EXPECT_EQ(g.testata.triangoli_senza_colore, 0u);
  // The whole surface first, then the coarser level.
  std::vector<unsigned char> ordine;
  for (auto [t, tipo] : r.record)
    if (tipo != flusso::RECORD_AVANZAMENTO) ordine.push_back(tipo);
  EXPECT_EQ(ordine, (std::vector<unsigned char>{flusso::RECORD_SUPERFICIE,
                                                flusso::RECORD_INTERA,
                                                flusso::RECORD_GROSSOLANA}));
  std::map<std::array<float, 3>, std::uint32_t> della_intera;
  for (std::uint32_t i = 0; i < w.testata.npunti; ++i)
    della_intera[{w.posizioni[3 * i], w.posizioni[3 * i + 1],
                  w.posizioni[3 * i + 2]}] = i;
  for (std::uint32_t i = 0; i < g.testata.npunti; ++i) {
    const auto p = della_intera.find(
        {g.posizioni[3 * i], g.posizioni[3 * i + 1], g.posizioni[3 * i + 2]});
    ASSERT_NE(p, della_intera.end()) << "point " << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g.normali[3 * i + k], w.normali[3 * p->second + k]) << i;
      EXPECT_EQ(g.colori[3 * i + k], w.colori[3 * p->second + k]) << i;
    }
  }
  // No triangle is turned over against its points' normals: a few
  // slivers the simplifier leaves stand about square to the surface.
  std::uint32_t contro = 0;
  double peggiore = 1;
  for (std::uint32_t t = 0; t < g.testata.ntriangoli; ++t) {
    const V n = normale_triangolo(g, t);
    const double c = sc(n, nor_w(g, triangolo(g, t)[0])) / lung(n);
    contro += c <= 0;
    peggiore = std::min(peggiore, c);
  }
  EXPECT_GT(peggiore, -0.1);
  EXPECT_LT(contro, g.testata.ntriangoli / 100);
}

// The same stages in the program, confined: a mesh big enough that its
// points are converted on a thread of their own and that both passes of
// the simplifier run, under the filter the program sets itself.
TEST(Lettore, UnFileGrandeSiLeggeNelProgrammaConfinato) {
  fs::path percorso = fs::temp_directory_path() /
                      ("curvalia_grande_" + std::to_string(getpid()) + ".ply");
  scrivi_ply_sfera(percorso.string(), 301, 300);  // 180,000 triangles
  Figlio f = esegui_su_file(LETTORE_PROGRAMMA, percorso.string(), RLIM_INFINITY,
                            60, {"--verbose"});
  fs::remove(percorso);
  ASSERT_FALSE(f.scaduto);
  ASSERT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << f.motivo << f.errori;
  EXPECT_EQ(f.stato, flusso::USCITA_SUPERFICIE);
  EXPECT_EQ(f.s->facce_file, 180000);
  EXPECT_EQ(f.s->semplificata, 1);
#ifndef LETTORE_SANITIZZATO
  EXPECT_NE(f.errori.find("; seccomp on"), std::string::npos) << f.errori;
#endif
}

// ---- The conversions at their bounds.

// An OBJ of one object per entry: a triangle, or a square when the entry
// has a fourth corner, whose corners carry the given vertex colours as the
// file writes them. The objects lie apart, so that nothing welds across
// them.
struct PezzoColorato {
  int angoli;
  double colori[4][3];  // r, g, b of each corner
};

std::string obj_colorato(const std::vector<PezzoColorato> &pezzi) {
  std::ostringstream o;
  int primo = 1;
  for (std::size_t i = 0; i < pezzi.size(); ++i) {
    o << "o pezzo" << i << '\n';
    const double x = 3.0 * double(i);
    const double p[4][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
    for (int k = 0; k < pezzi[i].angoli; ++k) {
      const double *c = pezzi[i].colori[k];
      o << "v " << p[k][0] << ' ' << p[k][1] << ' ' << p[k][2] << ' ' << c[0]
        << ' ' << c[1] << ' ' << c[2] << '\n';
    }
    o << 'f';
    for (int k = 0; k < pezzi[i].angoli; ++k) o << ' ' << primo + k;
    o << '\n';
    primo += pezzi[i].angoli;
  }
  return o.str();
}

// An object whose vertex colours go above 1 has them on the 0-255 scale,
// the others on 0-1; each object by its own, and a face takes the mean of
// its corners.
TEST(Lettore, IColoriDeiVerticiSonoPresiNellaScalaDelLoroPezzo) {
  const double U = 1.0 / 255;
  struct Caso {
    const char *nome;
    PezzoColorato pezzo;
    float atteso[3];
  } casi[] = {
      {"0-1 up to 1",
       {3, {{1, 0.5, 0.25}, {1, 0.5, 0.25}, {1, 0.5, 0.25}}},
       {1, 0.5f, 0.25f}},
      {"0-255 up to 255",
       {3, {{255, 128, 0}, {255, 128, 0}, {255, 128, 0}}},
       {1, float(128 * U), 0}},
      {"0-255 from just above 1",
       {3, {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}}},
       {float(2 * U), float(U), 0}},
      {"0-1, the mean of the corners",
       {3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0.5}}},
       {1.0f / 3, 1.0f / 3, 0.5f / 3}},
      {"0-255, the mean of the corners",
       {3, {{255, 0, 0}, {0, 255, 0}, {0, 0, 51}}},
       {1.0f / 3, 1.0f / 3, float(51 * U / 3)}},
      // The scale is the whole object's, all channels of all its points.
      {"0-255 past the first corner",
       {3, {{0, 0, 0}, {51, 102, 0}, {0, 0, 153}}},
       {float(17 * U), float(34 * U), float(51 * U)}},
      {"0-255 in blue alone",
       {3, {{0, 0, 204}, {0, 0, 204}, {0, 0, 204}}},
       {0, 0, float(204 * U)}},
      {"0-1, the mean of four corners",
       {4, {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
       {0.5f, 0.25f, 0}},
  };
  std::vector<PezzoColorato> tutti;
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.nome);
    tutti.push_back(c.pezzo);
    Letto r = leggi_testo(obj_colorato({c.pezzo}), "obj");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_EQ(r.s->colorata, 1);
    ASSERT_EQ(r.s->nfacce, 1);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.s->facce[0].rgb[k], c.atteso[k], 1e-6) << k;
    // Drawn, each corner keeps its own, on the same scale.
    float massimo = 0;
    for (int k = 0; k < c.pezzo.angoli; ++k)
      for (double v : c.pezzo.colori[k]) massimo = std::max(massimo, float(v));
    const float scala = massimo > 1 ? 1.0f / 255 : 1.0f;
    ASSERT_TRUE(r.intera.presente);
    const flusso::InteraLetta &w = r.intera.l;
    ASSERT_EQ(w.testata.npunti, std::uint32_t(c.pezzo.angoli));
    ASSERT_EQ(w.testata.colorata, 1u);
    std::vector<std::array<float, 3>> attesi, disegnati;
    for (int k = 0; k < c.pezzo.angoli; ++k) {
      std::array<float, 3> a;
      for (int j = 0; j < 3; ++j)
        a[j] = std::min(1.0f, float(c.pezzo.colori[k][j]) * scala);
      attesi.push_back(a);
      disegnati.push_back(
          {w.colori[3 * k], w.colori[3 * k + 1], w.colori[3 * k + 2]});
    }
    std::sort(attesi.begin(), attesi.end());
    std::sort(disegnati.begin(), disegnati.end());
    // To a float's rounding: the scale may be taken before or after the
    // division.
    for (std::size_t k = 0; k < attesi.size(); ++k)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(disegnati[k][j], attesi[k][j], 1e-6) << k << ", " << j;
  }
  // All of them in one file: each object keeps its own scale.
  Letto r = leggi_testo(obj_colorato(tutti), "obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  ASSERT_EQ(r.s->nfacce, int(std::size(casi)));
  std::vector<bool> visto(std::size(casi), false);
  for (int f = 0; f < r.s->nfacce; ++f) {
    const float *rgb = r.s->facce[f].rgb;
    for (std::size_t i = 0; i < std::size(casi); ++i) {
      const float *a = casi[i].atteso;
      if (std::fabs(rgb[0] - a[0]) < 1e-6 && std::fabs(rgb[1] - a[1]) < 1e-6 &&
          std::fabs(rgb[2] - a[2]) < 1e-6)
        visto[i] = true;
    }
  }
  for (std::size_t i = 0; i < std::size(casi); ++i)
    EXPECT_TRUE(visto[i]) << casi[i].nome;
}

// A material's colour is on the 0-1 scale whatever its values: what lies
// outside is brought to the nearest end, never rescaled as vertex colours
// are.
TEST(Lettore, IColoriDeiMaterialiRestanoSullaScalaDaZeroAUno) {
  Letto r = leggi_obj_con_materiali(
      "newmtl a\nKd 0.2 0.4 0.6\nnewmtl b\nKd 1 0.5 0\nnewmtl c\nKd 255 2 -1\n",
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
      "usemtl a\nf 1 2 3\nusemtl b\nf 1 3 4\nusemtl c\nf 1 5 6\n");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
  ASSERT_EQ(r.s->nfacce, 3);
  const float attesi[3][3] = {{0.2f, 0.4f, 0.6f}, {1, 0.5f, 0}, {1, 1, 0}};
  std::vector<bool> visto(3, false);
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 3; ++i)
      if (std::equal(attesi[i], attesi[i] + 3, r.s->facce[f].rgb))
        visto[i] = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(visto[i]) << "material " << i;
}

// A convex flat face of every corner count up to one past the largest the
// builders take: the counts they take stay one face, the others are cut
// into faces they take that cover the same outline once.
TEST(Lettore, UnaFacciaDelMassimoDiAngoliRestaUnaQuellaDiUnoInPiuETagliata) {
  for (int n = 3; n <= flusso::MAX_VERTICI_FLUSSO + 1; ++n) {
    SCOPED_TRACE(n);
    std::ostringstream o;
    o.precision(17);
    for (int i = 0; i < n; ++i)
      o << "v " << std::cos(2 * M_PI * i / n) << ' '
        << std::sin(2 * M_PI * i / n) << " 0\n";
    o << 'f';
    for (int i = 1; i <= n; ++i) o << ' ' << i;
    o << '\n';
    Letto r = leggi_testo(o.str(), "obj");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_EQ(r.s->facce_file, 1);
    if (flusso::vertici_ammessi(n)) {
      ASSERT_EQ(r.s->nfacce, 1);
      EXPECT_EQ(r.s->facce[0].nvertici, n);
      continue;
    }
    EXPECT_GT(r.s->nfacce, 1);
    // The points are the circle's own: its centre is their mean, and
    // their radius is 1 already, to the precision of the file's digits.
    double area = 0;
    for (int f = 0; f < r.s->nfacce; ++f) {
      EXPECT_TRUE(flusso::vertici_ammessi(r.s->facce[f].nvertici)) << f;
      const int *c = r.s->facce[f].vertici;
      for (int k = 1; k + 1 < r.s->facce[f].nvertici; ++k)
        area += lung(per(meno(pos(*r.s, c[k]), pos(*r.s, c[0])),
                         meno(pos(*r.s, c[k + 1]), pos(*r.s, c[0])))) /
                2;
    }
    EXPECT_NEAR(area, n * std::sin(2 * M_PI / n) / 2, 1e-6);
  }
}

// A grid of points in the plane, filled with quadrilaterals of which the
// first tagli are cut in two, and with a triangle on one more point when
// punto_in_piu: from 3000 points and 4000 faces, one more of either.
std::string griglia(int tagli, bool punto_in_piu) {
  const int righe = 50, colonne = 60;
  std::ostringstream o;
  for (int i = 0; i < righe; ++i)
    for (int j = 0; j < colonne; ++j) o << "v " << j << ' ' << i << " 0\n";
  auto indice = [&](int i, int j) { return i * colonne + j + 1; };
  int tagliati = 0;
  for (int i = 0; i + 1 < righe; ++i)
    for (int j = 0; j + 1 < colonne; ++j) {
      const int a = indice(i, j), b = indice(i, j + 1),
                c = indice(i + 1, j + 1), d = indice(i + 1, j);
      if (tagliati++ < tagli)
        o << "f " << a << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' '
          << d << '\n';
      else
        o << "f " << a << ' ' << b << ' ' << c << ' ' << d << '\n';
    }
  if (punto_in_piu)
    o << "v -1 0 0\nf " << righe * colonne + 1 << ' ' << indice(0, 0) << ' '
      << indice(1, 0) << '\n';
  return o.str();
}

TEST(Lettore, UnaSuperficieGrandeQuantoLaMemoriaNonESemplificata) {
  // 49 x 59 = 2891 quadrilaterals: 1109 cut in two make 4000 faces.
  const int quadrilateri = 49 * 59, tagli = flusso::MAX_FACCE_FLUSSO - 2891;
  ASSERT_EQ(quadrilateri + tagli, flusso::MAX_FACCE_FLUSSO);
  struct Caso {
    const char *nome;
    int tagli;
    bool punto_in_piu;
    int punti, facce;
  } casi[] = {
      {"the store's size", tagli, false, 3000, 4000},
      {"one point more", tagli - 1, true, 3001, 4000},
      {"one face more", tagli + 1, false, 3000, 4001},
  };
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.nome);
    Letto r = leggi_testo(griglia(c.tagli, c.punto_in_piu), "obj");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_EQ(r.s->punti_file, c.punti);
    EXPECT_EQ(r.s->facce_file, c.facce);
    const bool entra = c.punti <= flusso::MAX_PUNTI_FLUSSO &&
                       c.facce <= flusso::MAX_FACCE_FLUSSO;
    EXPECT_EQ(r.s->semplificata, entra ? 0 : 1);
    if (entra) {
      EXPECT_EQ(r.s->npunti, c.punti);
      EXPECT_EQ(r.s->nfacce, c.facce);
      EXPECT_EQ(r.s->errore, 0.0);
    } else {
      EXPECT_LE(r.s->npunti, flusso::MAX_PUNTI_FLUSSO);
      EXPECT_LE(r.s->nfacce, flusso::MAX_FACCE_FLUSSO);
    }
  }
}

// Past SOGLIA_GROSSOLANA triangles the coarse pass runs before the quadric
// one, and the error sent is the chain's: the same sphere taken to the same
// size by the quadric pass alone costs it about what the quadric pass costs
// after the coarse one, so the two passes must say more than the one by
// about the coarse pass's own error, worked out here on the same triangles.
TEST(Lettore, DopoDuePassiLErroreEQuelloDiTuttaLaCatena) {
  fs::path cartella = fs::temp_directory_path() /
                      ("curvalia_passi_" + std::to_string(getpid()));
  fs::create_directory(cartella);
  const std::string un_passo = (cartella / "un passo.ply").string(),
                    due_passi = (cartella / "due passi.ply").string();
  scrivi_ply_sfera(un_passo, 166, 300);   // 99000 triangles
  scrivi_ply_sfera(due_passi, 201, 300);  // 120000 triangles
  Letto uno = leggi_percorso(un_passo), due = leggi_percorso(due_passi);
  fs::remove_all(cartella);
  ASSERT_EQ(uno.esito, flusso::ESITO_SUPERFICIE) << uno.motivo;
  ASSERT_EQ(due.esito, flusso::ESITO_SUPERFICIE) << due.motivo;
  ASSERT_LE(std::size_t(uno.s->facce_file), lettore::SOGLIA_GROSSOLANA);
  ASSERT_GT(std::size_t(due.s->facce_file), lettore::SOGLIA_GROSSOLANA);
  EXPECT_EQ(uno.s->semplificata, 1);
  EXPECT_EQ(due.s->semplificata, 1);

  const SferaUV sfera = sfera_uv(201, 300);
  std::vector<unsigned> triangoli;
  for (const auto &f : sfera.facce)
    triangoli.insert(triangoli.end(), f.begin(), f.end());
  std::vector<unsigned> grossolani(triangoli.size());
  float grossolano = 0;
  meshopt_simplifySloppy(grossolani.data(), triangoli.data(), triangoli.size(),
                         sfera.punti.data(), sfera.punti.size() / 3,
                         3 * sizeof(float), 3 * lettore::BERSAGLIO_GROSSOLANO,
                         FLT_MAX, &grossolano);
  // Within its share at its first try, so that the reader took this one.
  ASSERT_LE(grossolano, lettore::ERRORE_GROSSOLANO);
  ASSERT_GT(grossolano, 0);
  std::printf("one pass %.6f, two passes %.6f, coarse pass alone %.6f\n",
              uno.s->errore, due.s->errore, double(grossolano));
  EXPECT_GT(due.s->errore, uno.s->errore + grossolano / 2);
  EXPECT_LE(due.s->errore, 0.01);
}

// Points in one place however the file writes them, at any scale: the
// file is refused in one set of words, whichever stage finds it out; a
// surface as small as floats go is not. Each case as an OBJ and as an OFF,
// which may come to the welding by different ways (a -0 must weld with 0).
TEST(Lettore, PuntiTuttiInUnPostoSonoRifiutatiComunqueScritti) {
  struct Caso {
    const char *nome;
    const char *punti[3];
    bool coincidono;
  } casi[] = {
      {"at the origin", {"0 0 0", "0 0 0", "0 0 0"}, true},
      {"at the origin, signed zeros", {"-0 0 0", "0 -0 0", "0 0 -0"}, true},
      {"away from it, signed zeros", {"1 -0 0", "1 0 -0", "1 0 0"}, true},
      {"written three ways", {"1 2 3", "1.0 2.0 3.0", "10e-1 0.2e1 3"}, true},
      {"far out",
       {"-3e38 3e38 -3e38", "-3e38 3e38 -3e38", "-3e38 3e38 -3e38"},
       true},
      {"tiny", {"2e-38 2e-38 0", "2e-38 2e-38 0", "2e-38 2e-38 0"}, true},
      {"tiny but apart", {"2e-38 0 0", "0 2e-38 0", "0 0 2e-38"}, false},
  };
  for (const Caso &c : casi) {
    std::string obj, off = "OFF\n3 1 0\n";
    for (const char *p : c.punti) {
      obj += std::string("v ") + p + "\n";
      off += std::string(p) + "\n";
    }
    obj += "f 1 2 3\n";
    off += "3 0 1 2\n";
    for (const auto &[testo, estensione] :
         {std::pair{obj, "obj"}, std::pair{off, "off"}}) {
      SCOPED_TRACE(std::string(c.nome) + ", " + estensione);
      Letto r = leggi_testo(testo, estensione);
      if (c.coincidono) {
        EXPECT_EQ(r.esito, flusso::ESITO_ERRORE);
        EXPECT_EQ(r.motivo, flusso::TUTTI_COINCIDENTI);
      } else {
        ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
        EXPECT_EQ(r.s->npunti, 3);
      }
    }
  }
}

// ---- Errors: one clear line, never a partial surface.

TEST(Lettore, FileSenzaSuperficieDannoUnErroreChiaro) {
  struct Caso {
    const char *testo;
    const char *estensione;
    const char *motivo;
  } casi[] = {
      // Points and lines alone are shown, when there is something to show.
      {"v 2 2 2\nv 2 2 2\np 1 2\n", "obj", "all points coincide"},
      // The lines' points alone count: the third is on no line.
      {"v 1 1 1\nv 1 1 1\nv 0 0 0\nl 1 2\n", "obj", "all points coincide"},
      {"v 0 0 0\nv 1 0 0\nl 1 2 5\n", "obj",
       "OBJ, line 3: line 1 names point 5, and the file has 2 points"},
      {"vn 0 0 1\n", "obj", "no faces: the file has none"},
      {"v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "obj",
       "OBJ, line 1: point 1: coordinates are not finite (NaN, infinite, or "
       "beyond 1.8e308)"},
      {"v 0 0 0\nv 1 inf 0\nv 0 1 0\nf 1 2 3\n", "obj",
       "OBJ, line 2: point 2: coordinates are not finite (NaN, infinite, or "
       "beyond 1.8e308)"},
      {"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
       "property float y\nproperty float z\nelement face 1\n"
       "property list uchar int vertex_indices\nend_header\n"
       "0 0 0\n1 0 0\n0 1 0\n3 0 1 9\n",
       "ply", "PLY, line 13: face 0 names point 9, and the file has 3 points"},
      {"v 2 2 2\nv 2 2 2\nv 2 2 2\nf 1 2 3\n", "obj", "all points coincide"},
      {"v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n", "obj",
       "no faces: every face of the file has no area"},
      {"", "off", "unreadable: the file is empty"},
  };
  for (const Caso &c : casi) {
    Letto r = leggi_testo(c.testo, c.estensione);
    EXPECT_EQ(r.esito, flusso::ESITO_ERRORE) << c.testo;
    EXPECT_EQ(r.stato, flusso::USCITA_ERRORE) << c.testo;
    EXPECT_EQ(r.motivo, c.motivo) << c.testo;
  }
}

TEST(Lettore, CoordinateEnormiMaFiniteDannoUnaSuperficie) {
  // 3e38 is near the largest float, and its squares would overflow a
  // float, not the reader's doubles.
  Letto r = leggi_testo(
      "v -3e38 -3e38 0\nv 3e38 -3e38 0\nv 0 3e38 3e38\n"
      "f 1 2 3\n",
      "obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->npunti, 3);
}

TEST(Lettore, CartelleTubiEDispositiviNonSonoLetti) {
  fs::path cartella = fs::temp_directory_path() /
                      ("curvalia_lettore_" + std::to_string(getpid()));
  fs::create_directory(cartella);
  fs::path fifo = cartella / "tubo.off";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path &p : {cartella, fifo, fs::path("/dev/null")}) {
    Letto r = leggi_percorso(p.string());
    EXPECT_EQ(r.esito, flusso::ESITO_ERRORE) << p;
    EXPECT_EQ(r.motivo, "not a regular file") << p;
    // Refused before the library reads a byte.
    EXPECT_TRUE(r.avanzamenti.empty()) << p;
  }
  fs::remove_all(cartella);
}

// ---- Files nobody here wrote: Debian's Assimp test models.

const std::string MODELLI = MODELLI_ASSIMP;

// ---- Files of points or lines alone.

// What a file without faces comes as: its points, or its segments on the
// points they name, in the order they first name them.
struct SenzaFacce {
  const char *nome;
  std::string testo;         // the file's bytes, or
  const char *estensione;    // null: testo is a test model's path
  std::uint32_t segno;       // flusso::SEGNO_PUNTI or SEGNO_LINEE
  std::vector<double> file;  // x, y, z of the points kept, as in the file
  std::vector<std::uint32_t> segmenti;
  std::vector<float> colori;  // r, g, b of each point, or none
};

// Every point of the whole surface is the file's, in the proxy's frame:
// the proxy is the box about them, at least MIN_SPESSORE_SCATOLA of its
// longest side thick along every axis.
void nella_scatola(const SenzaFacce &c, const Letto &r) {
  const flusso::InteraLetta &w = r.intera.l;
  const std::size_t n = c.file.size() / 3;
  double basso[3], alto[3], p_basso[3], p_alto[3];
  for (int k = 0; k < 3; ++k) {
    basso[k] = p_basso[k] = DBL_MAX;
    alto[k] = p_alto[k] = -DBL_MAX;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      basso[k] = std::min<double>(basso[k], c.file[3 * i + k]);
      alto[k] = std::max<double>(alto[k], c.file[3 * i + k]);
    }
  for (int i = 0; i < r.s->npunti; ++i)
    for (int k = 0; k < 3; ++k) {
      p_basso[k] = std::min(p_basso[k], r.s->punti[i].coord[k]);
      p_alto[k] = std::max(p_alto[k], r.s->punti[i].coord[k]);
    }
  const double lato =
      std::max({alto[0] - basso[0], alto[1] - basso[1], alto[2] - basso[2]});
  // The proxy's frame scales the file by scala, about the box's centre.
  const double scala =
      (p_alto[0] - p_basso[0]) /
      std::max(alto[0] - basso[0], lato * lettore::MIN_SPESSORE_SCATOLA);
  for (int k = 0; k < 3; ++k) {
    const double spessore =
        std::max(alto[k] - basso[k], lato * lettore::MIN_SPESSORE_SCATOLA);
    EXPECT_NEAR(p_alto[k] - p_basso[k], scala * spessore, 1e-9) << k;
    EXPECT_NEAR(p_alto[k] + p_basso[k], 0, 1e-9) << k;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      const double atteso =
          scala * (c.file[3 * i + k] - (basso[k] + alto[k]) / 2);
      EXPECT_NEAR(w.posizioni[3 * i + k], atteso, 1e-6) << i << ", " << k;
    }
}

TEST(Lettore, UnFileDiSoliPuntiOLineeArrivaComeTale) {
  using flusso::SEGNO_LINEE;
  using flusso::SEGNO_PUNTI;
  const std::string ply =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
      "property float y\nproperty float z\nproperty uchar red\n"
      "property uchar green\nproperty uchar blue\nend_header\n"
      "0 0 0 255 0 0\n2 0 0 0 255 0\n0 1 3 0 0 51\n";
  const std::string modelli = MODELLI.empty() ? "" : MODELLI + "/";
  const std::vector<SenzaFacce> casi = {
      {"a PLY cloud, coloured",
       ply,
       "ply",
       SEGNO_PUNTI,
       {0, 0, 0, 2, 0, 0, 0, 1, 3},
       {},
       {1, 0, 0, 0, 1, 0, 0, 0, 0.2f}},
      {"an OBJ of points alone, flat",
       "v 0 0 0\nv 4 0 0\nv 0 2 0\n",
       "obj",
       SEGNO_PUNTI,
       {0, 0, 0, 4, 0, 0, 0, 2, 0},
       {},
       {}},
      {"an OBJ of points on a line",
       "v 0 0 0\nv 0 0 5\n",
       "obj",
       SEGNO_PUNTI,
       {0, 0, 0, 0, 0, 5},
       {},
       {}},
      // A p names points the file shows already.
      {"an OBJ of p",
       "v 0 0 0\nv 1 1 1\nv 1 0 1\np 1 2\n",
       "obj",
       SEGNO_PUNTI,
       {0, 0, 0, 1, 1, 1, 1, 0, 1},
       {},
       {}},
      // Its second point is on no line; v/vt names the point alone.
      {"an OBJ of lines",
       "v 0 0 0\nv 9 9 9\nv 1 0 0\nv 1 1 1\nl 1 3 4\nl 4/2 1/1\n",
       "obj",
       SEGNO_LINEE,
       {0, 0, 0, 1, 0, 0, 1, 1, 1},
       {0, 1, 1, 2, 2, 0},
       {}},
      {"an OBJ of lines, coloured",
       "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nl 1 2 3\n",
       "obj",
       SEGNO_LINEE,
       {0, 0, 0, 1, 0, 0, 1, 1, 0},
       {0, 1, 1, 2},
       {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"an OBJ of lines, a point before its first line",
       "v 5 5 5\nl 2 3\nv 0 0 0\nv 0 1 0\n",
       "obj",
       SEGNO_LINEE,
       {0, 0, 0, 0, 1, 0},
       {0, 1},
       {}},
      {"Assimp's points.ply",
       modelli + "PLY/points.ply",
       nullptr,
       SEGNO_PUNTI,
       {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1},
       {},
       {1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1}},
      {"Assimp's point_cloud.obj",
       modelli + "OBJ/point_cloud.obj",
       nullptr,
       SEGNO_PUNTI,
       {-0.207717, -0.953997, 2.554110, -0.275607, -0.965401, 2.541530,
        -0.270155, -0.963170, 2.548000},
       {},
       {}},
  };
  for (const SenzaFacce &c : casi) {
    SCOPED_TRACE(c.nome);
    if (!c.estensione && MODELLI.empty()) continue;
    const Letto r = c.estensione ? leggi_testo(c.testo, c.estensione)
                                 : leggi_percorso(c.testo);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    const std::size_t n = c.file.size() / 3;
    // The store holds the box, of the slot's colour.
    EXPECT_EQ(r.s->nfacce, 6);
    EXPECT_EQ(r.s->colorata, 0);
    EXPECT_EQ(r.s->facce_file, 0);
    EXPECT_EQ(r.s->facce_scartate, 0);
    EXPECT_EQ(r.s->punti_file, int(n));
    EXPECT_FALSE(r.grossolana.presente);
    ASSERT_TRUE(r.intera.presente);
    const flusso::InteraLetta &w = r.intera.l;
    EXPECT_EQ(w.testata.segni, c.segno);
    EXPECT_EQ(w.testata.ntriangoli, 0u);
    ASSERT_EQ(w.testata.npunti, n);
    EXPECT_EQ(std::vector<std::uint32_t>(w.spigoli,
                                         w.spigoli + 2 * w.testata.nspigoli),
              c.segmenti);
    ASSERT_EQ(w.testata.colorata, c.colori.empty() ? 0u : 1u);
    if (!c.colori.empty()) {
      EXPECT_EQ(std::vector<float>(w.colori, w.colori + 3 * n), c.colori);
    }
    nella_scatola(c, r);
  }
}

// A line with an end without colour keeps the slot's colour, first; a
// cloud is coloured only when every point is. (A file that leaves some
// points without a colour is one of several meshes, some coloured.)
TEST(Lettore, IColoriDeiPuntiSenzaFacceSonoTuttiOCedono) {
  const float S = lettore::SENZA_COLORE;
  lettore::Maglia m;
  m.posizioni = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 1};
  m.colori_punti = {1, 0, 0, 0, 1, 0, S, 0, 0, 0, 0, 1};
  m.segmenti = {0, 1, 1, 2, 2, 3, 3, 1};
  const lettore::Cornice cornice = {{0, 0, 0}, 1};
  lettore::Intera w = lettore::intera_punti_e_linee(m, cornice);
  ASSERT_EQ(w.testata.colorata, 1u);
  EXPECT_EQ(w.testata.spigoli_senza_colore, 2u);
  EXPECT_EQ(w.spigoli, (std::vector<std::uint32_t>{1, 2, 2, 3, 0, 1, 3, 1}));
  EXPECT_EQ(w.colori, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
  m.segmenti.clear();
  w = lettore::intera_punti_e_linee(m, cornice);
  EXPECT_EQ(w.testata.colorata, 0u);
  EXPECT_TRUE(w.colori.empty());
  // Lines none of which has both ends coloured take the slot's colour.
  m.segmenti = {0, 2, 2, 3};
  w = lettore::intera_punti_e_linee(m, cornice);
  EXPECT_EQ(w.testata.colorata, 0u);
  EXPECT_EQ(w.testata.spigoli_senza_colore, 2u);
}

// Points as far out, or as close together, as doubles go still make a box
// the viewer takes, and points the doubles hardly tell apart coincide.
TEST(Lettore, LaScatolaTieneAgliEstremiDeiDouble) {
  const struct {
    const char *testo;
    bool coincidono;
  } casi[] = {
      {"v 1e308 0 0\nv -1e308 0 0\nv 0 1e308 0\n", false},
      {"v 1.7e308 1.7e308 1.7e308\nv -1.7e308 -1.7e308 -1.7e308\n", false},
      {"v 1e308 1e308 0\nv -1e308 0 0\nl 1 2\n", false},
      {"v 4e-320 0 0\nv 0 0 0\n", false},
      {"v 1e300 0 0\nv 1e300 1e290 0\n", false},
      {"v 1 1 1\nv 1.0000000000000002 1 1\n", true},
      {"v 1e300 0 0\nv 1e300 1e280 0\n", true},
  };
  for (const auto &c : casi) {
    SCOPED_TRACE(c.testo);
    const Letto r = leggi_testo(c.testo, "obj");
    if (c.coincidono) {
      EXPECT_EQ(r.esito, flusso::ESITO_ERRORE);
      EXPECT_EQ(r.motivo, flusso::TUTTI_COINCIDENTI);
      continue;
    }
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    EXPECT_EQ(r.s->nfacce, 6);
    EXPECT_TRUE(r.intera.presente);
  }
}

// A binary PLY of n points along a curve, coloured.
std::string nuvola_ply(std::size_t n) {
  std::string s = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                  std::to_string(n) +
                  "\nproperty float x\nproperty float y\nproperty float z\n"
                  "property uchar red\nproperty uchar green\n"
                  "property uchar blue\nend_header\n";
  for (std::size_t i = 0; i < n; ++i) {
    const float c[3] = {float(i), std::sin(float(i) / 1000), float(i % 7)};
    s.append(reinterpret_cast<const char *>(c), sizeof c);
    const unsigned char rgb[3] = {static_cast<unsigned char>(i), 7, 200};
    s.append(reinterpret_cast<const char *>(rgb), 3);
  }
  return s;
}

// A big cloud has a coarser level of its points, evenly through them; a
// cloud within it has none, nor have lines.
TEST(Lettore, UnaNuvolaGrandeHaUnLivelloPiùGrossolano) {
  const std::size_t quanti = flusso::MAX_PUNTI_GROSSOLANA;
  for (const std::size_t n : {quanti, 2 * quanti + 17}) {
    SCOPED_TRACE(n);
    const Letto r = leggi_testo(nuvola_ply(n), "ply");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    ASSERT_EQ(r.intera.l.testata.npunti, n);
    ASSERT_EQ(r.grossolana.presente, n > quanti);
    if (n <= quanti) continue;
    const flusso::InteraLetta &g = r.grossolana.l, &w = r.intera.l;
    EXPECT_EQ(g.testata.segni, flusso::SEGNO_PUNTI);
    ASSERT_EQ(g.testata.npunti, quanti);
    ASSERT_EQ(g.testata.colorata, 1u);
    for (std::size_t j = 0; j < quanti; ++j) {
      const std::size_t i = j * n / quanti;
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(g.posizioni[3 * j + k], w.posizioni[3 * i + k]) << j;
        ASSERT_EQ(g.colori[3 * j + k], w.colori[3 * i + k]) << j;
      }
    }
  }
  std::string linee;
  for (std::size_t i = 0; i < 2 * quanti; ++i)
    linee += "v " + std::to_string(i) + " " + std::to_string(i % 3) + " 0\n";
  linee += "l";
  for (std::size_t i = 1; i <= 2 * quanti; ++i)
    linee += " " + std::to_string(i);
  const Letto r = leggi_testo(linee + "\n", "obj");
  ASSERT_TRUE(r.intera.presente) << r.motivo;
  EXPECT_EQ(r.intera.l.testata.nspigoli, 2 * quanti - 1);
  EXPECT_FALSE(r.grossolana.presente);
}

// Faces are what a file with faces shows: its lines are left out.
TEST(Lettore, UnFileConFacceNonMostraLeSueLinee) {
  Letto r = leggi_testo("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 3\nl 1 4\n",
                        "obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->facce_file, 1);
  EXPECT_EQ(r.s->facce_scartate, 1);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_EQ(
      r.intera.l.testata.segni & (flusso::SEGNO_PUNTI | flusso::SEGNO_LINEE),
      0u);
  EXPECT_EQ(r.intera.l.testata.ntriangoli, 1u);
}

// Lines through the library: Assimp's polylines of the AC format, and the
// OBJ polylines read by ours.
TEST(Lettore, LeLineeDeiModelliDiProvaArrivano) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  const struct {
    const char *nome;
    std::uint32_t segno, npunti, nspigoli;
  } casi[] = {{"OBJ/testline.obj", flusso::SEGNO_LINEE, 8, 18},
              {"OBJ/testpoints.obj", flusso::SEGNO_PUNTI, 8, 0},
              {"AC/openLine.ac", flusso::SEGNO_LINEE, 8, 4}};
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    const Letto r = leggi_percorso(MODELLI + "/" + c.nome);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    ASSERT_TRUE(r.intera.presente);
    EXPECT_EQ(r.intera.l.testata.segni, c.segno);
    EXPECT_EQ(r.intera.l.testata.npunti, c.npunti);
    EXPECT_EQ(r.intera.l.testata.nspigoli, c.nspigoli);
  }
}

TEST(Lettore, OgniModelloDiProvaSiApreODaUnErroreChiaro) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::map<std::string, int> motivi;
  int aperti = 0, rifiutati = 0;
  for (const char *cartella : {"OFF", "OBJ", "PLY", "STL"}) {
    std::vector<fs::path> file;
    for (const auto &e :
         fs::recursive_directory_iterator(MODELLI + "/" + cartella))
      if (e.is_regular_file()) file.push_back(e.path());
    std::sort(file.begin(), file.end());
    for (const fs::path &p : file) {
      Letto r = leggi_percorso(p.string());
      std::string nome = p.lexically_relative(MODELLI).string();
      ASSERT_NE(r.esito, flusso::ESITO_RIFIUTATO) << nome << ": " << r.motivo;
      if (r.esito == flusso::ESITO_SUPERFICIE) {
        // The decoder has checked counts, indices and numbers.
        ++aperti;
        std::printf("opened  %-40s %5d points %5d faces%s\n", nome.c_str(),
                    r.s->npunti, r.s->nfacce, r.s->smussato ? ", smooth" : "");
      } else {
        ++rifiutati;
        EXPECT_FALSE(r.motivo.empty()) << nome;
        ++motivi[r.motivo.substr(0, r.motivo.find(':'))];
        std::printf("refused %-40s %s\n", nome.c_str(), r.motivo.c_str());
      }
    }
  }
  std::printf("%d opened, %d refused\n", aperti, rifiutati);
  for (const auto &[motivo, n] : motivi)
    std::printf("  %3d %s\n", n, motivo.c_str());
  EXPECT_GT(aperti, 0);
}

TEST(Lettore, IlPoligonoConcavoDiProvaECopertoUnaVolta) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // One 66-corner outline through 64 positions: a polygon with a hole cut
  // open to its rim, so 64 triangles, all facing one way.
  Letto r = leggi_percorso(MODELLI + "/OBJ/concave_polygon.obj");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->nfacce, 64);
  V prima = normale_faccia(*r.s, 0);
  for (int f = 1; f < r.s->nfacce; ++f)
    EXPECT_GT(sc(prima, normale_faccia(*r.s, f)), 0) << "face " << f;
  // Drawn as those triangles, its edges the 66 sides of its own outline.
  intera_come_il_proxy(r, "concave_polygon.obj");
  EXPECT_EQ(r.intera.l.testata.nspigoli, 66u);
}

// A faceted spider of 2000 triangles on 1042 points once merged: it fits
// the store, whose proxy is the file itself (its crease split would pass
// the store's points); the surface as drawn has its facets.
TEST(Lettore, LoSTLDi3DSMaxNonESemplificato) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  Letto r = leggi_percorso(MODELLI + "/STL/3DSMaxExport.STL");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->semplificata, 0);
  EXPECT_EQ(r.s->errore, 0.0);
  EXPECT_EQ(r.s->punti_file, 1042);
  EXPECT_EQ(r.s->npunti, 1042);
  EXPECT_EQ(r.s->facce_file, 2000);
  EXPECT_EQ(r.s->nfacce, 2000);
  EXPECT_EQ(r.s->smussato, 1);
  ASSERT_TRUE(r.intera.presente);
  EXPECT_EQ(r.intera.l.testata.ntriangoli, 2000u);
  EXPECT_GT(r.intera.l.testata.npunti, std::uint32_t(flusso::MAX_PUNTI_FLUSSO));
}

TEST(Lettore, OgniModelloNonValidoDaUnErrore) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const auto &e : fs::directory_iterator(MODELLI + "/invalid")) {
    std::string nome = e.path().filename().string();
    Letto r = leggi_percorso(e.path().string());
    if (nome == "malformed2.obj") {
      // Its fault is a material that does not exist and an empty face
      // line, which Assimp passes over: what is left is an open box.
      EXPECT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << nome << ": " << r.motivo;
      EXPECT_EQ(r.s->nfacce, 5);
      continue;
    }
    EXPECT_EQ(r.esito, flusso::ESITO_ERRORE) << nome;
    EXPECT_FALSE(r.motivo.empty()) << nome;
    // Its header claims 3.5e11 points: refused before anything is
    // allocated for them, where the library ran out of memory.
    if (nome == "OutOfMemory.off") {
      EXPECT_EQ(r.motivo,
                "OFF, line 2: 353535235358 points and 6 faces, more than the "
                "rest of the file holds");
    }
  }
}

// The program itself, under the address-space limit the viewer gives it.
Figlio esegui_limitato(const std::string &file, rlim_t memoria, int secondi) {
  return esegui_su_file(LETTORE_PROGRAMMA, file, memoria, secondi);
}

// A DirectX file whose mesh claims 10^9 points: the library allocates for
// them before it reads one.
const char X_MILIARDO[] =
    "xof 0302txt 0032\nMesh m {\n 1000000000;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,"
    "\n0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n}\n";

TEST(Lettore, UnFileCheEsaurisceLaMemoriaFinisceNelSuoErrore) {
#ifdef LETTORE_SANITIZZATO
  GTEST_SKIP()
      << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
  const fs::path x = fs::temp_directory_path() /
                     ("curvalia_miliardo_" + std::to_string(getpid()) + ".x");
  std::ofstream(x) << X_MILIARDO;
  Figlio f = esegui_limitato(x.string(), 1ull << 30, 60);
  fs::remove(x);
  ASSERT_FALSE(f.scaduto);
  EXPECT_EQ(f.stato, flusso::USCITA_MEMORIA);
  EXPECT_EQ(f.esito, flusso::ESITO_ERRORE);
  EXPECT_EQ(f.motivo, "out of memory");
}

// Under address-space limits from too little for anything to plenty: the
// stream is always one the viewer takes, its status agrees with it, and
// somewhere between the proxy is sent and the surface as drawn, which
// takes more, is left out with a line that says so; so is the coarser
// level, made after the whole surface is sent.
TEST(Lettore, SenzaMemoriaPerLaSuperficieDisegnataRestaIlProxy) {
#ifdef LETTORE_SANITIZZATO
  GTEST_SKIP()
      << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
  const fs::path percorso =
      fs::temp_directory_path() /
      ("curvalia_limiti_" + std::to_string(getpid()) + ".ply");
  scrivi_ply_sfera(percorso.string(), 301, 300);  // 180,000 triangles
  int solo_proxy = 0, intere = 0;
  for (double mib = 24; mib <= 160; mib *= 1.15) {
    SCOPED_TRACE(std::to_string(int(mib)) + " MiB");
    Figlio f = esegui_limitato(percorso.string(), rlim_t(mib * 1048576), 60);
    ASSERT_FALSE(f.scaduto);
    // Too little to load the program's libraries at all.
    if (f.dati_flusso.empty() &&
        f.errori.find("error while loading shared libraries") !=
            std::string::npos)
      continue;
    ASSERT_NE(f.esito, flusso::ESITO_RIFIUTATO) << f.motivo << f.errori;
    if (f.esito == flusso::ESITO_ERRORE) {
      EXPECT_EQ(f.stato, flusso::USCITA_MEMORIA);
      EXPECT_EQ(f.motivo, "out of memory");
      // More memory never loses what less of it showed.
      EXPECT_EQ(solo_proxy + intere, 0) << "less memory showed the file";
      continue;
    }
    EXPECT_EQ(f.stato, flusso::USCITA_SUPERFICIE) << f.errori;
    if (f.intera.presente) {
      ++intere;
      if (!f.grossolana.presente) {
        EXPECT_NE(f.errori.find("the coarser level is not sent: out of memory"),
                  std::string::npos)
            << f.errori;
      }
    } else {
      ++solo_proxy;
      EXPECT_NE(f.errori.find("the whole surface is not sent: out of memory"),
                std::string::npos)
          << f.errori;
    }
  }
  fs::remove(percorso);
  EXPECT_GT(solo_proxy, 0);
  EXPECT_GT(intere, 0);
}

// ---- The file's up.

// A box 1 wide (x), 2 deep (y) and 4 high (z), as an OFF, an STL and an
// AMF write it: quads wound outward.
const double TORRE_PUNTI[8][3] = {{-0.5, -1, 0}, {0.5, -1, 0},  {0.5, 1, 0},
                                  {-0.5, 1, 0},  {-0.5, -1, 4}, {0.5, -1, 4},
                                  {0.5, 1, 4},   {-0.5, 1, 4}};
const int TORRE_FACCE[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                               {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

std::string torre(const char *formato) {
  std::ostringstream t;
  const std::string f = formato;
  if (f == "off") {
    t << "OFF\n8 6 0\n";
    for (const auto &p : TORRE_PUNTI)
      t << p[0] << " " << p[1] << " " << p[2] << "\n";
    for (const auto &q : TORRE_FACCE)
      t << "4 " << q[0] << " " << q[1] << " " << q[2] << " " << q[3] << "\n";
  } else if (f == "stl") {
    t << "solid torre\n";
    for (const auto &q : TORRE_FACCE)
      for (int meta : {0, 1}) {
        t << "facet normal 0 0 0\nouter loop\n";
        for (int k : {0, meta + 1, meta + 2}) {
          const double *p = TORRE_PUNTI[q[k]];
          t << "vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
        }
        t << "endloop\nendfacet\n";
      }
    t << "endsolid torre\n";
  } else {
    t << "<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\"><object "
         "id=\"0\"><mesh><vertices>";
    for (const auto &p : TORRE_PUNTI)
      t << "<vertex><coordinates><x>" << p[0] << "</x><y>" << p[1] << "</y><z>"
        << p[2] << "</z></coordinates></vertex>";
    t << "</vertices><volume>";
    for (const auto &q : TORRE_FACCE)
      for (int meta : {0, 1})
        t << "<triangle><v1>" << q[0] << "</v1><v2>" << q[meta + 1]
          << "</v2><v3>" << q[meta + 2] << "</v3></triangle>";
    t << "</volume></mesh></object></amf>\n";
  }
  return t.str();
}

// The extent of the points along x, y and z, over the largest.
std::array<double, 3> estensioni(const SuperficieLetta &s) {
  std::array<double, 3> minimo{DBL_MAX, DBL_MAX, DBL_MAX},
      massimo{-DBL_MAX, -DBL_MAX, -DBL_MAX}, e;
  for (int i = 0; i < s.npunti; ++i)
    for (int k = 0; k < 3; ++k) {
      minimo[k] = std::min(minimo[k], s.punti[i].coord[k]);
      massimo[k] = std::max(massimo[k], s.punti[i].coord[k]);
    }
  for (int k = 0; k < 3; ++k) e[k] = massimo[k] - minimo[k];
  const double grande = std::max({e[0], e[1], e[2]});
  for (double &x : e) x /= grande;
  return e;
}

// STL and AMF stand their z upright, the others their y; an up named
// turns any format so, with the file's front (-y) towards the viewer
// (+z) when z is up. The surface as drawn turns with the proxy.
TEST(Lettore, LAltoDelFileSecondoIlFormatoOComeChiesto) {
  struct Caso {
    const char *formato;
    lettore::Alto alto;
    std::array<double, 3> attese;  // extents along x, y, z
  } casi[] = {
      {"stl", lettore::ALTO_DEL_FORMATO, {0.25, 1, 0.5}},
      {"amf", lettore::ALTO_DEL_FORMATO, {0.25, 1, 0.5}},
      {"off", lettore::ALTO_DEL_FORMATO, {0.25, 0.5, 1}},
      {"stl", lettore::ALTO_PIU_Y, {0.25, 0.5, 1}},
      {"off", lettore::ALTO_PIU_Z, {0.25, 1, 0.5}},
      {"off", lettore::ALTO_MENO_Z, {0.25, 1, 0.5}},
      {"stl", lettore::ALTO_PIU_X, {0.5, 0.25, 1}},
      {"stl", lettore::ALTO_MENO_X, {0.5, 0.25, 1}},
      {"off", lettore::ALTO_MENO_Y, {0.25, 0.5, 1}},
  };
  for (const Caso &c : casi) {
    const std::string nome =
        std::string(c.formato) + " up " + std::to_string(int(c.alto));
    const std::string t = torre(c.formato);
    const Letto r = raccogli([&](const flusso::Uscita &u) {
      return lettore::leggi_memoria(
          reinterpret_cast<const unsigned char *>(t.data()), t.size(),
          c.formato, u, c.alto);
    });
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << nome << ": " << r.motivo;
    const std::array<double, 3> e = estensioni(*r.s);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(e[k], c.attese[k], 1e-9) << nome << ", axis " << k;
    ASSERT_TRUE(r.intera.presente) << nome;
    for (std::uint32_t i = 0; i < r.intera.l.testata.npunti; ++i) {
      const V p = pos_w(r.intera.l, i);
      bool nel_proxy = false;
      for (int j = 0; j < r.s->npunti && !nel_proxy; ++j)
        nel_proxy = lung(meno(p, pos(*r.s, j))) < 1e-6;
      EXPECT_TRUE(nel_proxy) << nome << ", point " << i;
    }
  }
}

// The turn keeps every face's winding (it mirrors nothing) and takes the
// axis named to +y; z up brings the file's -y to +z, its front to the
// viewer.
TEST(Lettore, RaddrizzareÈUnGiroCheLAsseNominatoPortaInAlto) {
  const double assi[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                             {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (int a = 0; a < 6; ++a) {
    lettore::Maglia m;
    // The axis, then a tetrahedron with one corner on each axis's end,
    // whose signed volume a mirror would turn negative; the file's front,
    // and the normals, turn as the points do.
    m.posizioni = {assi[a][0], assi[a][1], assi[a][2], 0, 0, 0, 1, 0,  0,
                   0,          1,          0,          0, 0, 1, 0, -1, 0};
    m.normali = m.posizioni;
    lettore::raddrizza(m, static_cast<lettore::Alto>(a));
    auto p = [&](int i) {
      return V{m.posizioni[3 * i], m.posizioni[3 * i + 1],
               m.posizioni[3 * i + 2]};
    };
    EXPECT_EQ(p(0).x, 0) << a;
    EXPECT_EQ(p(0).y, 1) << a;
    EXPECT_EQ(p(0).z, 0) << a;
    EXPECT_EQ(sc(meno(p(2), p(1)), per(meno(p(3), p(1)), meno(p(4), p(1)))), 1)
        << a;
    EXPECT_EQ(m.normali, m.posizioni) << a;
    if (a == lettore::ALTO_PIU_Z) {
      EXPECT_EQ(p(5).z, 1);
      EXPECT_EQ(p(5).y, 0);
    }
  }
}

// ---- Open surfaces.

// A terrain of n x n squares on y = 0, written as its makers write it:
// wound counter-clockwise seen from above, its up.
std::string terreno(int n) {
  std::ostringstream t;
  t << "OFF\n" << (n + 1) * (n + 1) << " " << n * n << " 0\n";
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      t << j << " " << 0.1 * std::sin(i + 2.0 * j) << " " << i << "\n";
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = i * (n + 1) + j;
      t << "4 " << a << " " << a + n + 1 << " " << a + n + 2 << " " << a + 1
        << "\n";
    }
  return t.str();
}

// The head of the surface as drawn says whether the file's surface is
// open: some side of its faces, once welded, runs along no other face.
TEST(Lettore, UnaSuperficieApertaLoDiceNellaTestata) {
  const std::string cubo_senza_faccia =
      "OFF\n8 5 0\n"
      "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
      "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 3 7 6 2\n4 0 4 7 3\n";
  struct Caso {
    const char *nome;
    std::string testo;
    const char *estensione;
    bool aperta;
  } casi[] = {
      {"a closed cube", CUBO_FUORI, "off", false},
      {"a cube without a face", cubo_senza_faccia, "off", true},
      {"a lone triangle", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "off",
       true},
      {"a terrain", terreno(6), "off", true},
      // An STL gives each facet its own corners: closed once welded.
      {"a closed box in STL", torre("stl"), "stl", false},
      {"a box in AMF", torre("amf"), "amf", false},
  };
  for (const Caso &c : casi) {
    const Letto r = leggi_testo(c.testo, c.estensione);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    ASSERT_TRUE(r.intera.presente) << c.nome;
    EXPECT_EQ(r.intera.l.testata.segni, c.aperta ? flusso::SEGNO_APERTA : 0u)
        << c.nome;
  }
}

// ---- Colours through simplification.

// A sphere of triangles, paralleli bands of meridiani, whose faces above
// its equator are red and below it blue, the file's colours of its faces.
std::string sfera_bicolore(int paralleli, int meridiani) {
  std::ostringstream t;
  std::vector<std::array<double, 3>> p;
  p.push_back({0, 1, 0});
  for (int i = 1; i < paralleli; ++i)
    for (int j = 0; j < meridiani; ++j) {
      const double a = M_PI * i / paralleli, b = 2 * M_PI * j / meridiani;
      p.push_back(
          {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)});
    }
  p.push_back({0, -1, 0});
  std::vector<std::array<int, 3>> f;
  auto q = [&](int i, int j) {
    return 1 + (i - 1) * meridiani + j % meridiani;
  };
  const int sud = int(p.size()) - 1;
  for (int j = 0; j < meridiani; ++j) {
    f.push_back({0, q(1, j + 1), q(1, j)});
    for (int i = 1; i + 1 < paralleli; ++i) {
      f.push_back({q(i, j), q(i, j + 1), q(i + 1, j + 1)});
      f.push_back({q(i, j), q(i + 1, j + 1), q(i + 1, j)});
    }
    f.push_back({sud, q(paralleli - 1, j), q(paralleli - 1, j + 1)});
  }
  t << "OFF\n" << p.size() << " " << f.size() << " 0\n";
  for (const auto &v : p) t << v[0] << " " << v[1] << " " << v[2] << "\n";
  for (const auto &c : f) {
    const double y = p[c[0]][1] + p[c[1]][1] + p[c[2]][1];
    t << "3 " << c[0] << " " << c[1] << " " << c[2]
      << (y > 0 ? " 255 0 0\n" : " 0 0 255\n");
  }
  return t.str();
}

bool rosso_o_blu(const float *c) {
  return c[1] == 0 && ((c[0] == 1 && c[2] == 0) || (c[0] == 0 && c[2] == 1));
}

// A face of the proxy or of the coarser level takes its colour from one
// face of the file, never a mean of several: a sphere red above and blue
// below shows red and blue alone, however it is simplified, and each
// triangle of the coarser level is of one colour, not a blend of its
// corners'.
TEST(Lettore, UnaFacciaSemplificataHaIlColoreDiUnaFacciaDelFile) {
  struct Caso {
    int paralleli, meridiani;
    bool grossolana;  // a coarser level is made
  } casi[] = {{60, 120, false}, {240, 480, true}};
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.paralleli);
    const Letto r =
        leggi_testo(sfera_bicolore(c.paralleli, c.meridiani), "off");
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
    const SuperficieLetta &s = *r.s;
    EXPECT_EQ(s.semplificata, 1);
    int rossi = 0, blu = 0;
    for (int f = 0; f < s.nfacce; ++f) {
      ASSERT_EQ(s.facce[f].colorata, 1) << f;
      const float *k = s.facce[f].rgb;
      EXPECT_TRUE(rosso_o_blu(k))
          << f << ": " << k[0] << " " << k[1] << " " << k[2];
      rossi += k[0] == 1, blu += k[2] == 1;
    }
    EXPECT_GT(rossi, s.nfacce / 3);
    EXPECT_GT(blu, s.nfacce / 3);
    ASSERT_EQ(r.grossolana.presente, c.grossolana);
    if (!c.grossolana) continue;
    const flusso::InteraLetta &g = r.grossolana.l;
    ASSERT_EQ(g.testata.colorata, 1u);
    EXPECT_EQ(g.testata.triangoli_senza_colore, 0u);
    for (std::uint32_t t = 0; t < g.testata.ntriangoli; ++t) {
      const std::uint32_t *v = triangolo(g, t);
      const float *k = g.colori + 3 * std::size_t(v[0]);
      ASSERT_TRUE(rosso_o_blu(k)) << t;
      for (int j = 1; j < 3; ++j)
        ASSERT_TRUE(stesso_rgb(k, g.colori + 3 * std::size_t(v[j]))) << t;
    }
  }
}

TEST(Lettore, IlProgrammaChiamatoMaleLoDice) {
  fs::path cartella =
      fs::temp_directory_path() / ("curvalia_uso_" + std::to_string(getpid()));
  fs::create_directory(cartella);
  const fs::path fifo = cartella / "tubo.off", off = cartella / "cubo.off";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(off) << CUBO_FUORI;
  struct Caso {
    const char *nome;
    fs::path file;  // on fd 0; empty: fd 0 closed
    std::vector<std::string> argomenti;
  } casi[] = {
      {"no NAME", off, {}},
      {"two NAMEs", off, {"--", "a.off", "b.off"}},
      {"an unknown option", off, {"--quiet", "--", "cubo.off"}},
      {"an up that is no axis", off, {"--up", "+W", "--", "cubo.off"}},
      {"an up of two axes", off, {"--up", "+XY", "--", "cubo.off"}},
      {"an up without its axis", off, {"--up"}},
      {"fd 0 closed", "", {"--", "cubo.off"}},
      {"fd 0 a device", "/dev/null", {"--", "cubo.off"}},
      {"fd 0 a FIFO", fifo, {"--", "tubo.off"}},
      {"fd 0 a directory", cartella, {"--", "cubo.off"}},
  };
  for (const Caso &c : casi) {
    Avvio a;
    if (!c.file.empty())
      a.file = open(c.file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    a.argomenti = c.argomenti;
    a.secondi = 10;
    Figlio f = esegui_lettore(LETTORE_PROGRAMMA, a);
    if (a.file >= 0) close(a.file);
    EXPECT_FALSE(f.scaduto) << c.nome;
    EXPECT_EQ(f.stato, flusso::USCITA_USO) << c.nome;
    EXPECT_TRUE(f.dati_flusso.empty()) << c.nome;
    EXPECT_EQ(f.errori.rfind("usage: curvalia-lettore", 0), 0u)
        << c.nome << ": " << f.errori;
  }
  // The same file, called rightly, with and without the separator.
  for (std::vector<std::string> argomenti :
       {std::vector<std::string>{"--", off.string()},
        std::vector<std::string>{"--verbose", off.string()},
        std::vector<std::string>{"--up", "-z", "--", off.string()}}) {
    Avvio a;
    a.file = open(off.c_str(), O_RDONLY | O_CLOEXEC);
    a.argomenti = argomenti;
    Figlio f = esegui_lettore(LETTORE_PROGRAMMA, a);
    close(a.file);
    EXPECT_EQ(f.stato, flusso::USCITA_SUPERFICIE) << argomenti[0] << f.errori;
    EXPECT_EQ(f.esito, flusso::ESITO_SUPERFICIE) << argomenti[0] << f.motivo;
  }
  fs::remove_all(cartella);
}

// Files on which the fuzzer found the library itself crashing, or looping
// for good. The reader it takes down is a process of its own: it must end,
// or be ended at the limit that stands in here for the viewer's, with no
// surface, so that the viewer names the file and goes on.
TEST(Lettore, UnFileCheFaCadereLaLibreriaNonDaSuperficie) {
#ifdef LETTORE_SANITIZZATO
  const rlim_t memoria = RLIM_INFINITY;
#else
  const rlim_t memoria = 3ull << 30;
#endif
  for (const auto &e : fs::directory_iterator(REGRESSIONI)) {
    const std::string nome = e.path().filename().string();
    Figlio f = esegui_limitato(e.path().string(), memoria, 5);
    EXPECT_NE(f.stato, flusso::USCITA_SUPERFICIE) << nome;
    EXPECT_NE(f.esito, flusso::ESITO_SUPERFICIE) << nome;
    const char *motivo = f.motivo.c_str();
    // The OFF and PLY files, which crashed or hung the library's readers,
    // now meet the reader's own: an error record naming the line.
    const std::string estensione = e.path().extension().string();
    if (estensione == ".off" || estensione == ".ply") {
      EXPECT_EQ(f.stato, flusso::USCITA_ERRORE) << nome;
      EXPECT_EQ(std::string(motivo).rfind(
                    estensione == ".off" ? "OFF, line " : "PLY, line ", 0),
                0u)
          << nome << ": " << motivo;
    }
  }
}

}  // namespace
