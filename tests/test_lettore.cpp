// The reader: what it makes of small files that show one property each, of
// the error cases, of a file far over capacity, and of every file of
// Debian's Assimp test models. Its stream is judged by the viewer's own
// decoder, so whatever passes here is what the viewer would take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decodifica.h"
#include "lettore.h"
#include "programma_lettore.h"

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
};

template <typename Leggi>
Letto raccogli(Leggi leggi) {
  Letto r;
  auto inizio = std::chrono::steady_clock::now();
  r.stato = leggi([&](const unsigned char *d, std::size_t n) {
    if (n > 0 && d[0] == flusso::RECORD_AVANZAMENTO)
      r.avanzamenti.push_back({std::chrono::duration<double>(
                                   std::chrono::steady_clock::now() - inizio)
                                   .count(),
                               d[flusso::TESTATA_RECORD]});
    r.dati_flusso.insert(r.dati_flusso.end(), d, d + n);
  });
  char motivo[512] = "";
  r.esito = flusso::decodifica_lettore(
      r.dati_flusso.data(), r.dati_flusso.size(), *r.s, motivo, sizeof motivo);
  r.motivo = motivo;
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
  EXPECT_EQ(r.s->npunti, 8);
  EXPECT_EQ(r.s->nfacce, 6);
  EXPECT_EQ(conta_lati(*r.s, 4), 6);
  EXPECT_EQ(r.s->punti_file, 8);
  EXPECT_EQ(r.s->facce_file, 6);
  EXPECT_EQ(r.s->semplificata, 0);
  EXPECT_EQ(r.s->errore, 0.0);
  EXPECT_EQ(r.s->colorata, 0);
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
  EXPECT_EQ(r.s->npunti, 8);
  ASSERT_EQ(r.s->nfacce, 6);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.s->facce[f].rgb[k], colori[f][k] / 255.0, 1e-6)
          << "face " << f;
}

TEST(Lettore, ColoriRottiOFuoriScalaRestanoTraZeroEUno) {
  Letto r = leggi_testo(
      "COFF\n3 1 0\n0 0 0 nan 0 0 255\n1 0 0 0 300 0 255\n"
      "0 1 0 0 0 -5 255\n3 0 1 2\n",
      "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
}

TEST(Lettore, IMaterialiDiUnObjColoranoLeLoroFacce) {
  fs::path cartella =
      fs::temp_directory_path() / ("curvalia_mtl_" + std::to_string(getpid()));
  fs::create_directory(cartella);
  std::ofstream(cartella / "due.mtl") << "newmtl rosso\nKd 1 0 0\n"
                                         "newmtl blu\nKd 0 0 1\n";
  std::ofstream(cartella / "due.obj")
      << "mtllib due.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\n"
         "usemtl rosso\nf 1 2 3 4\nusemtl blu\nf 1 2 5\n";
  Letto r = leggi_percorso((cartella / "due.obj").string());
  fs::remove_all(cartella);
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
  ASSERT_EQ(r.s->nfacce, 2);
  for (int f = 0; f < 2; ++f) {
    // Assimp splits the file by material; the quadrilateral is the red one.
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

// Point normals of unit length point into the solid and the faces' way:
// along the area-weighted sum of the faces about them, and, where no face
// is a sliver standing across the surface (anything a simplifier did not
// make), along every one of those faces.
void normali_concordi(const SuperficieLetta &s, bool ogni_faccia) {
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
    EXPECT_LT(sc(nor(s, i), pos(s, i)), 0) << "point " << i;
  }
}

TEST(Lettore, UnCuboEPiattoUnaSferaLiscia) {
  Sfera sfera = icosfera(3);
  // The sphere wound outward, as files usually are.
  struct Caso {
    const char *nome;
    std::string testo;
    const char *estensione;
    int smussato;
  } casi[] = {
      {"cube", CUBO_FUORI, "off", 0},
      {"sphere", off_di(sfera), "off", 1},
      {"cube, normals split at the corners", CUBO_OBJ_NORMALI_DIVISE, "obj", 0},
      {"sphere with its normals", obj_sfera_con_normali(sfera), "obj", 1},
  };
  for (const Caso &c : casi) {
    Letto r = leggi_testo(c.testo, c.estensione);
    ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << c.nome << ": " << r.motivo;
    EXPECT_EQ(r.s->smussato, c.smussato) << c.nome;
    EXPECT_LT(volume(*r.s), 0) << c.nome;
    normali_concordi(*r.s, true);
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
  ASSERT_EQ(r.s->npunti, 16);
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

// A binary PLY of about a million triangles, written here and read from
// disk as a user's file would be; the stages' times go to the log.
void scrivi_ply_sfera(const std::string &percorso, int paralleli,
                      int meridiani) {
  std::vector<float> punti;
  for (int i = 1; i < paralleli; ++i)
    for (int j = 0; j < meridiani; ++j) {
      double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
      punti.insert(punti.end(),
                   {float(std::sin(t) * std::cos(f)),
                    float(std::sin(t) * std::sin(f)), float(std::cos(t))});
    }
  int poli = (paralleli - 1) * meridiani;
  punti.insert(punti.end(), {0, 0, 1, 0, 0, -1});
  std::vector<std::array<int, 3>> facce;
  auto p = [&](int i, int j) { return (i - 1) * meridiani + j % meridiani; };
  for (int j = 0; j < meridiani; ++j) {
    facce.push_back({poli, p(1, j), p(1, j + 1)});
    facce.push_back({poli + 1, p(paralleli - 1, j + 1), p(paralleli - 1, j)});
    for (int i = 1; i + 1 < paralleli; ++i) {
      facce.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
      facce.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
    }
  }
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
  double inizi[flusso::NUMERO_FASI + 1] = {};
  for (auto [t, fase] : r.avanzamenti)
    if (inizi[fase] == 0) inizi[fase] = t;
  inizi[flusso::NUMERO_FASI] = totale;
  std::printf(
      "1M triangles: %d points, %d faces, error %.3f %%; total %.3f s; %zu "
      "progress records\n",
      r.s->npunti, r.s->nfacce, 100 * r.s->errore, totale,
      r.avanzamenti.size());
  for (int f = 0; f < flusso::NUMERO_FASI; ++f)
    std::printf("  %-12s from %.3f s, %.3f s\n", nomi[f], inizi[f],
                inizi[f + 1] - inizi[f]);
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

// ---- Errors: one clear line, never a partial surface.

TEST(Lettore, FileSenzaSuperficieDannoUnErroreChiaro) {
  struct Caso {
    const char *testo;
    const char *estensione;
    const char *motivo;
  } casi[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\n", "obj",
       "no faces: the file holds only points or lines"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n", "obj",
       "no faces: the file holds only points or lines"},
      {"v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "obj",
       "coordinates are not finite (NaN, infinite, or beyond 3.4e38)"},
      {"v 0 0 0\nv 1 inf 0\nv 0 1 0\nf 1 2 3\n", "obj",
       "coordinates are not finite (NaN, infinite, or beyond 3.4e38)"},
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
  // Assimp keeps floats: 3e38 is near the largest it holds, and its
  // squares would overflow a float, not the reader's doubles.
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
  auto s = std::make_unique<SuperficieLetta>();
  char motivo[512];
  EXPECT_EQ(
      flusso::decodifica_lettore(f.dati_flusso.data(), f.dati_flusso.size(), *s,
                                 motivo, sizeof motivo),
      flusso::ESITO_ERRORE);
  EXPECT_STREQ(motivo, "out of memory");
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
        std::vector<std::string>{"--verbose", off.string()}}) {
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
    auto s = std::make_unique<SuperficieLetta>();
    char motivo[512];
    EXPECT_NE(
        flusso::decodifica_lettore(f.dati_flusso.data(), f.dati_flusso.size(),
                                   *s, motivo, sizeof motivo),
        flusso::ESITO_SUPERFICIE)
        << nome;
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
