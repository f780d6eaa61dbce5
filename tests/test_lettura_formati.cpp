// The reader's own readers of OFF and PLY: a table of small files, one
// for each variant of either format, with the mesh each must give; a
// table of broken files with the line each error must say; and every OFF
// and PLY file of Debian's Assimp test models read by ours and by the
// library, which must agree but where the library is the one that is
// wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decodifica.h"
#include "lettore.h"
#include "lettura.h"
#include "lettura_propria.h"
#include "maglia.h"
#include "programma_lettore.h"
#include "scrittura.h"

namespace {

namespace fs = std::filesystem;
using lettore::Maglia;

const flusso::Uscita NESSUNA_USCITA = [](const unsigned char *, std::size_t) {};

struct Letta {
  bool letta = false;
  Maglia m;
  std::string errore;
};

// The bytes through the reader that the reader chooses for them.
Letta leggi(const std::string &byte, const char *estensione) {
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  const auto *d = reinterpret_cast<const unsigned char *>(byte.data());
  Letta r;
  const lettore::Formato f = lettore::formato_di(d, byte.size(), estensione);
  if (f == lettore::FORMATO_ALTRO) {
    r.errore = "left to the library";
    return r;
  }
  try {
    r.m = lettore::leggi_proprio(f, d, byte.size(), avanzamento);
    r.letta = true;
  } catch (const lettore::ErroreFile &e) {
    r.errore = e.what();
  }
  return r;
}

using Punto = std::array<double, 3>;
using Colore = std::array<float, 3>;
constexpr Colore SENZA = {lettore::SENZA_COLORE, 0, 0};

struct Attesa {
  std::vector<Punto> punti;
  std::vector<std::vector<std::uint32_t>> facce;
  std::vector<Punto> normali;        // empty when the file has none
  std::vector<Colore> colori;        // each face's own, empty when none has one
  std::vector<Colore> colori_punti;  // of each point, empty when none
  std::size_t mappa = 0, scartate = 0;
};

void confronta(const Letta &r, const Attesa &a, const std::string &nome) {
  SCOPED_TRACE(nome);
  ASSERT_TRUE(r.letta) << r.errore;
  const Maglia &m = r.m;
  ASSERT_EQ(m.npunti(), a.punti.size());
  for (std::size_t i = 0; i < a.punti.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(m.punto(i)[k], a.punti[i][k]) << "point " << i;
  ASSERT_EQ(m.nfacce(), a.facce.size());
  for (std::size_t f = 0; f < a.facce.size(); ++f)
    EXPECT_EQ(
        std::vector<std::uint32_t>(m.faccia(f), m.faccia(f) + m.nangoli(f)),
        a.facce[f])
        << "face " << f;
  ASSERT_EQ(m.normali.size(), 3 * a.normali.size());
  for (std::size_t i = 0; i < a.normali.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(m.normali[3 * i + k], a.normali[i][k]) << "normal " << i;
  ASSERT_EQ(m.colori.size(), 3 * a.colori.size());
  for (std::size_t f = 0; f < a.colori.size(); ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(m.colori[3 * f + k], a.colori[f][k], 1e-6)
          << "colour of face " << f;
  ASSERT_EQ(m.colori_punti.size(), 3 * a.colori_punti.size());
  for (std::size_t i = 0; i < a.colori_punti.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(m.colori_punti[3 * i + k], a.colori_punti[i][k], 1e-6)
          << "colour of point " << i;
  EXPECT_EQ(m.facce_mappa, a.mappa);
  EXPECT_EQ(m.facce_scartate, a.scartate);
}

// ---- OFF: a square pyramid, its base a quadrilateral, and one triangle
// of its sides, written every way the format allows.

const std::vector<Punto> PIRAMIDE = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
const std::vector<std::vector<std::uint32_t>> FACCE_PIRAMIDE = {{0, 3, 2, 1},
                                                                {0, 1, 4}};
const char PUNTI_PIRAMIDE[] = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n";
const char FACCE_TESTO[] = "4 0 3 2 1\n3 0 1 4\n";

Attesa piramide() {
  return {PIRAMIDE, FACCE_PIRAMIDE, {}, {}, {}, 0, 0};
}

// The pyramid's points with what follows each of them on its line.
std::string punti_con(const std::vector<std::string> &dopo) {
  std::string s;
  for (std::size_t i = 0; i < PIRAMIDE.size(); ++i) {
    char riga[64];
    std::snprintf(riga, sizeof riga, "%g %g %g", PIRAMIDE[i][0], PIRAMIDE[i][1],
                  PIRAMIDE[i][2]);
    s += riga + (" " + dopo[i % dopo.size()]) + "\n";
  }
  return s;
}

// Points 0 to 3 red and point 4 blue: kept as the points' own, for the
// faces to blend.
const std::vector<Colore> PUNTI_ROSSI_E_BLU = {
    {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};

// Big-endian 32-bit numbers, as binary OFF writes them.
struct Grande {
  std::string b;
  Grande &i(std::int32_t v) {
    const auto u = std::uint32_t(v);
    for (int s = 24; s >= 0; s -= 8) b += char((u >> s) & 0xff);
    return *this;
  }
  Grande &f(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return i(std::int32_t(u));
  }
};

// The pyramid as binary OFF after a keyword line; with colori, vertex
// colours of 4 floats; with colore_facce, the side's colour of n floats.
std::string off_binario(const char *chiave, bool colori_punti,
                        int colore_faccia) {
  Grande g;
  g.b = std::string(chiave) + " BINARY\n";
  g.i(5).i(2).i(0);
  for (std::size_t p = 0; p < PIRAMIDE.size(); ++p) {
    for (double c : PIRAMIDE[p]) g.f(float(c));
    if (colori_punti) {
      const bool blu = p == 4;
      g.f(blu ? 0 : 1).f(0).f(blu ? 1 : 0).f(1);
    }
  }
  g.i(4).i(0).i(3).i(2).i(1).i(0);
  g.i(3).i(0).i(1).i(4).i(colore_faccia);
  const float colore[4] = {0.25f, 0.5f, 0.75f, 1};
  for (int k = 0; k < colore_faccia; ++k) g.f(colore[k]);
  return g.b;
}

struct CasoOff {
  const char *nome;
  std::string testo;
  Attesa attesa;
};

std::vector<CasoOff> casi_off() {
  std::vector<CasoOff> c;
  auto aggiungi = [&](const char *nome, std::string testo, Attesa a) {
    c.push_back({nome, std::move(testo), std::move(a)});
  };
  aggiungi("OFF", std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  aggiungi("no keyword", std::string("5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  aggiungi("keyword glued to the counts",
           std::string("OFF5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  aggiungi("comments and blank lines between numbers",
           "# a pyramid\n\nOFF # the keyword\n\n5 # points\n2 0\n"
           "0 0 # half a point\n0\n1 0 0\n\n# more\n1 1 0\n0 1 0\n0.5 0.5 1\n"
           "4 0 3 # corners\n 2 1\n3 0 1 4 # the side\n# end\n",
           piramide());
  aggiungi("counts and points on the keyword line, CRLF line ends",
           "OFF 5 2 0 0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n0.5 0.5 1\r\n"
           "4 0 3 2 1\r\n3 0 1 4\r\n",
           piramide());
  {
    Attesa a = piramide();
    a.colori_punti = PUNTI_ROSSI_E_BLU;
    aggiungi("COFF, integer colours 0-255",
             "COFF\n5 2 0\n" +
                 punti_con({"255 0 0 255", "255 0 0 255", "255 0 0 255",
                            "255 0 0 255", "0 0 255 255"}) +
                 FACCE_TESTO,
             a);
    aggiungi("COFF, real colours 0-1, RGB and RGBA",
             "COFF\n5 2 0\n" +
                 punti_con({"1.0 0.0 0.0", "1 0 0 1", "1 0 0 0.5", "1 0 0",
                            "0 0 1.0 1"}) +
                 FACCE_TESTO,
             a);
    {
      Attesa fuori = piramide();
      fuori.colori_punti.assign(5, {1, 0, 0.5f});
      aggiungi("COFF, colours beyond a float's range kept within 0 to 1",
               "COFF\n5 2 0\n" + punti_con({"1e300 -1e300 0.5"}) + FACCE_TESTO,
               fuori);
    }
    aggiungi("STCOFF, colours and texture coordinates",
             "STCOFF\n5 2 0\n" +
                 punti_con({"255 0 0 0.5 0.5", "1 0 0 1 0.5 0.5",
                            "1 0 0 0.5 0.5", "255 0 0 255 0 1", "0 0 1 1 1"}) +
                 FACCE_TESTO,
             a);
    a.normali = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}};
    aggiungi(
        "CNOFF, normals then colours",
        "CNOFF\n5 2 0\n" +
            punti_con({"0 0 -1 255 0 0", "0 0 -1 255 0 0", "0 0 -1 255 0 0",
                       "0 0 -1 255 0 0", "0 0 1 0 0 255"}) +
            FACCE_TESTO,
        a);
  }
  {
    Attesa a = piramide();
    a.normali = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}};
    aggiungi("NOFF",
             "NOFF\n5 2 0\n" +
                 punti_con({"0 0 -1", "0 0 -1", "0 0 -1", "0 0 -1", "0 0 1"}) +
                 FACCE_TESTO,
             a);
  }
  aggiungi("STOFF", "STOFF\n5 2 0\n" + punti_con({"0.25 0.75"}) + FACCE_TESTO,
           piramide());
  aggiungi("4OFF, homogeneous coordinates",
           std::string("4OFF\n5 2 0\n0 0 0 1\n2 0 0 2\n-1 -1 0 -1\n0 4 0 4\n"
                       "1 1 2 2\n") +
               FACCE_TESTO,
           piramide());
  {
    Attesa a = piramide();
    for (Punto &p : a.punti) p[2] = 0;
    aggiungi("nOFF, dimension 2: z is 0",
             std::string("nOFF\n2\n5 2 0\n0 0\n1 0\n1 1\n0 1\n0.5 0.5\n") +
                 FACCE_TESTO,
             a);
  }
  aggiungi("nOFF, dimension 4: the fourth is left out",
           "nOFF\n4\n5 2 0\n" + punti_con({"7"}) + FACCE_TESTO, piramide());
  aggiungi("4nOFF, dimension 3 and w",
           "4nOFF\n3\n5 2 0\n" + punti_con({"1"}) + FACCE_TESTO, piramide());
  {
    Attesa a;
    std::string t = "OFF\n10 1 0\n";
    std::vector<std::uint32_t> decagono;
    for (int k = 0; k < 10; ++k) {
      a.punti.push_back({double(k), double(k * k), 0});
      t += std::to_string(k) + " " + std::to_string(k * k) + " 0\n";
      decagono.push_back(std::uint32_t(9 - k));
    }
    t += "10 9 8 7 6 5 4 3 2 1 0\n";
    a.facce = {decagono};
    aggiungi("a face of 10 corners", t, a);
  }
  {
    Attesa a = piramide();
    a.colori = {{1, 0, 0}, {0, 0.5f, 1}};
    aggiungi("face colours, integer RGB and real RGBA",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 255 0 0\n3 0 1 4 0.0 0.5 1.0 1.0\n",
             a);
    a.colori = {{1, 0, 0}, SENZA};
    a.mappa = 1;
    aggiungi("a colour-map index beside a colour",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 255 0 0 255\n3 0 1 4 7\n",
             a);
    a.colori = {SENZA, {1, 0, 0}};
    a.mappa = 0;
    aggiungi("a face with no colour before one with",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1\n3 0 1 4 1 0 0\n",
             a);
  }
  {
    Attesa a = piramide();
    a.mappa = 2;
    aggiungi("colour-map indices only: no colours",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 3\n3 0 1 4 0\n",
             a);
    a.mappa = 0;
    a.colori = {SENZA, {0.25f, 0.5f, 0.75f}};
    a.colori_punti = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    aggiungi(
        "COFF with face colours: the face's wins",
        "COFF\n5 2 0\n" +
            punti_con({"255 0 0", "255 0 0", "255 0 0", "255 0 0", "0 0 255"}) +
            "4 0 3 2 1\n3 0 1 4 0.25 0.5 0.75\n",
        a);
  }
  {
    Attesa a = piramide();
    a.scartate = 2;
    aggiungi("faces of 1 and 2 corners are left out",
             std::string("OFF\n5 4 0\n") + PUNTI_PIRAMIDE +
                 "1 4\n4 0 3 2 1\n2 0 4 255 0 0\n3 0 1 4\n",
             a);
  }
  aggiungi("OFF BINARY", off_binario("OFF", false, 0), piramide());
  {
    Attesa a = piramide();
    a.colori = {SENZA, {0.25f, 0.5f, 0.75f}};
    aggiungi("OFF BINARY, a face's RGB", off_binario("OFF", false, 3), a);
    aggiungi("OFF BINARY, a face's RGBA", off_binario("OFF", false, 4), a);
    a.colori = {SENZA, SENZA};
    a.colori.clear();
    a.mappa = 1;
    aggiungi("OFF BINARY, a colour-map index", off_binario("OFF", false, 1), a);
    a.mappa = 0;
    a.colori_punti = PUNTI_ROSSI_E_BLU;
    aggiungi("COFF BINARY, point colours", off_binario("COFF", true, 0), a);
    a.colori = {SENZA, {0.25f, 0.5f, 0.75f}};
    aggiungi("COFF BINARY, point and face colours",
             off_binario("COFF", true, 3), a);
  }
  {
    Grande g;
    g.b = "4nOFF BINARY\n";
    g.i(2).i(3).i(1).i(0);
    g.f(0).f(0).f(1).f(2).f(0).f(2).f(0).f(3).f(3).i(3).i(0).i(1).i(2).i(0);
    Attesa a;
    a.punti = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a.facce = {{0, 1, 2}};
    aggiungi("4nOFF BINARY, dimension 2", g.b, a);
  }
  return c;
}

TEST(LetturaOff, OgniVarianteDelFormatoDaLaSuaMaglia) {
  for (const CasoOff &c : casi_off())
    confronta(leggi(c.testo, "off"), c.attesa, c.nome);
}

// ---- PLY: the same pyramid, written as ASCII and as binary in both byte
// orders from one description.

enum Codifica { ASCII, PICCOLA, GRANDE };

struct Prop {
  std::string tipo;  // of the value, or of a list's items
  std::string nome;
  std::string conteggio = "";  // of a list, or empty
};

struct Elem {
  std::string nome;
  std::vector<Prop> prop;
  // Every item's values in order; a list's count before its items.
  std::vector<std::vector<double>> righe;
};

void metti_binario(std::string &b, const std::string &tipo, double v,
                   bool grande) {
  unsigned char x[8];
  std::size_t n = 0;
  auto copia = [&](auto valore) {
    n = sizeof valore;
    std::memcpy(x, &valore, n);
  };
  if (tipo == "char" || tipo == "int8") copia(std::int8_t(v));
  if (tipo == "uchar" || tipo == "uint8") copia(std::uint8_t(v));
  if (tipo == "short" || tipo == "int16") copia(std::int16_t(v));
  if (tipo == "ushort" || tipo == "uint16") copia(std::uint16_t(v));
  if (tipo == "int" || tipo == "int32") copia(std::int32_t(v));
  if (tipo == "uint" || tipo == "uint32") copia(std::uint32_t(v));
  if (tipo == "float" || tipo == "float32") copia(float(v));
  if (tipo == "double" || tipo == "float64") copia(v);
  if (grande)
    for (std::size_t i = 0; i < n / 2; ++i) std::swap(x[i], x[n - 1 - i]);
  b.append(reinterpret_cast<const char *>(x), n);
}

std::string ply(const std::vector<Elem> &elementi, Codifica codifica,
                const std::string &commenti = "") {
  static const char *FORMATI[] = {"ascii", "binary_little_endian",
                                  "binary_big_endian"};
  std::string b =
      std::string("ply\nformat ") + FORMATI[codifica] + " 1.0\n" + commenti;
  for (const Elem &e : elementi) {
    b += "element " + e.nome + " " + std::to_string(e.righe.size()) + "\n";
    for (const Prop &p : e.prop)
      b += p.conteggio.empty() ? "property " + p.tipo + " " + p.nome + "\n"
                               : "property list " + p.conteggio + " " + p.tipo +
                                     " " + p.nome + "\n";
  }
  b += "end_header\n";
  for (const Elem &e : elementi)
    for (const std::vector<double> &riga : e.righe) {
      std::size_t k = 0;
      for (const Prop &p : e.prop) {
        std::size_t n = 1;
        if (!p.conteggio.empty()) {
          n = std::size_t(riga[k]);
          if (codifica == ASCII)
            b += std::to_string(n) + " ";
          else
            metti_binario(b, p.conteggio, riga[k], codifica == GRANDE);
          ++k;
        }
        for (std::size_t j = 0; j < n; ++j, ++k) {
          if (codifica == ASCII) {
            char s[32];
            std::snprintf(s, sizeof s, "%.9g ", riga[k]);
            b += s;
          } else {
            metti_binario(b, p.tipo, riga[k], codifica == GRANDE);
          }
        }
      }
      if (codifica == ASCII) b += "\n";
    }
  return b;
}

// The pyramid's points with more values after x, y, z.
Elem vertici(std::vector<Prop> prop,
             const std::vector<std::vector<double>> &dopo = {{}}) {
  Elem e{"vertex", {{"float", "x"}, {"float", "y"}, {"float", "z"}}, {}};
  e.prop.insert(e.prop.end(), prop.begin(), prop.end());
  for (std::size_t i = 0; i < PIRAMIDE.size(); ++i) {
    std::vector<double> r(PIRAMIDE[i].begin(), PIRAMIDE[i].end());
    const auto &d = dopo[i % dopo.size()];
    r.insert(r.end(), d.begin(), d.end());
    e.righe.push_back(r);
  }
  return e;
}

Elem facce(std::vector<Prop> dopo = {},
           const std::vector<std::vector<double>> &valori = {{}, {}}) {
  Elem e{"face", {{"int", "vertex_indices", "uchar"}}, {}};
  e.prop.insert(e.prop.end(), dopo.begin(), dopo.end());
  e.righe = {{4, 0, 3, 2, 1}, {3, 0, 1, 4}};
  for (std::size_t f = 0; f < 2; ++f)
    e.righe[f].insert(e.righe[f].end(), valori[f].begin(), valori[f].end());
  return e;
}

struct CasoPly {
  const char *nome;
  std::vector<Elem> elementi;
  Attesa attesa;
  std::string commenti = "";
};

std::vector<CasoPly> casi_ply() {
  std::vector<CasoPly> c;
  c.push_back({"x, y, z and a list of uchar counts",
               {vertici({}), facce()},
               piramide()});
  c.push_back({"comment and obj_info lines",
               {vertici({}), facce()},
               piramide(),
               "comment made here\nobj_info nothing\n"});
  {
    Attesa a = piramide();
    a.colori_punti = PUNTI_ROSSI_E_BLU;
    const std::vector<std::vector<double>> rosso_blu = {{255, 0, 0, 255},
                                                        {255, 0, 0, 255},
                                                        {255, 0, 0, 255},
                                                        {255, 0, 0, 255},
                                                        {0, 0, 255, 128}};
    c.push_back({"vertex colours, uchar with alpha",
                 {vertici({{"uchar", "red"},
                           {"uchar", "green"},
                           {"uchar", "blue"},
                           {"uchar", "alpha"}},
                          rosso_blu),
                  facce()},
                 a});
    c.push_back(
        {"vertex colours, float",
         {vertici({{"float", "red"}, {"float", "green"}, {"float", "blue"}},
                  {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
          facce()},
         a});
    a.colori = {{0, 1, 0}, {0, 0, 1}};
    c.push_back(
        {"face colours win over vertex colours",
         {vertici({{"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}},
                  {{255, 0, 0},
                   {255, 0, 0},
                   {255, 0, 0},
                   {255, 0, 0},
                   {0, 0, 255}}),
          facce({{"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}},
                {{0, 255, 0}, {0, 0, 255}})},
         a});
  }
  {
    Attesa a = piramide();
    a.normali = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}};
    c.push_back(
        {"normals",
         {vertici({{"float", "nx"}, {"float", "ny"}, {"float", "nz"}},
                  {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}}),
          facce()},
         a});
  }
  {
    Elem materiali{"material",
                   {{"float", "shine"}, {"float", "bar", "uchar"}},
                   {{0.5, 2, 1, 2}, {0.25, 0}}};
    Elem spigoli{"edge",
                 {{"int", "vertex1"}, {"int", "vertex2"}},
                 {{0, 1}, {1, 2}, {2, 3}}};
    c.push_back({"elements and properties to pass over",
                 {materiali,
                  vertici({{"double", "s"}, {"short", "extra", "ushort"}},
                          {{0.5, 2, -3, 4}, {0.25, 0}}),
                  facce({{"int", "flags"}}, {{7}, {8}}), spigoli},
                 piramide()});
  }
  {
    Elem v{"vertex", {{"double", "x"}, {"char", "y"}, {"float64", "z"}}, {}};
    for (const Punto &p : PIRAMIDE) v.righe.push_back({p[0], p[1], p[2]});
    v.righe[4] = {0.5, 0, 1};
    Attesa a = piramide();
    a.punti[4] = {0.5, 0, 1};
    Elem f{"face", {{"uint32", "vertex_index", "uint"}}, {}};
    f.righe = {{4, 0, 3, 2, 1}, {3, 0, 1, 4}};
    c.push_back(
        {"faces first, vertex_index, uint counts, any scalar type", {f, v}, a});
  }
  {
    Elem f = facce();
    f.righe.insert(f.righe.begin(), {2, 0, 4});
    f.righe.push_back({1, 3});
    Attesa a = piramide();
    a.scartate = 2;
    c.push_back({"faces of 1 and 2 corners are left out", {vertici({}), f}, a});
  }
  return c;
}

TEST(LetturaPly, OgniVarianteInOgniCodificaDaLaSuaMaglia) {
  for (const CasoPly &c : casi_ply())
    for (Codifica codifica : {ASCII, PICCOLA, GRANDE}) {
      const std::string nome = std::string(c.nome) + " (" +
                               (codifica == ASCII     ? "ascii"
                                : codifica == PICCOLA ? "little-endian"
                                                      : "big-endian") +
                               ")";
      confronta(leggi(ply(c.elementi, codifica, c.commenti), "ply"), c.attesa,
                nome);
    }
}

// ---- Through the whole path to the stream the viewer decodes.

struct Flusso {
  flusso::Esito esito;
  std::unique_ptr<flusso::SuperficieLetta> s =
      std::make_unique<flusso::SuperficieLetta>();
  std::string motivo;
};

Flusso nel_flusso(const std::string &byte, const char *estensione) {
  std::vector<unsigned char> d;
  lettore::leggi_memoria(reinterpret_cast<const unsigned char *>(byte.data()),
                         byte.size(), estensione,
                         [&](const unsigned char *b, std::size_t n) {
                           d.insert(d.end(), b, b + n);
                         });
  Flusso r;
  const Decodificato decodificato = decodifica_tutto(d, *r.s);
  r.esito = decodificato.esito;
  r.motivo = decodificato.motivo;
  return r;
}

TEST(LetturaFormati, IColoriEIConteggiArrivanoNelFlusso) {
  // A cube whose top is red, whose bottom names a colour-map index, with a
  // line and a point beside it.
  const std::string cubo =
      "OFF\n8 8 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
      "4 0 3 2 1 5\n4 4 5 6 7 255 0 0\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n"
      "4 3 0 4 7\n2 0 6\n1 3\n";
  const Flusso r = nel_flusso(cubo, "off");
  ASSERT_EQ(r.esito, flusso::ESITO_SUPERFICIE) << r.motivo;
  EXPECT_EQ(r.s->colorata, 1);
  EXPECT_EQ(r.s->facce_mappa, 1);
  EXPECT_EQ(r.s->facce_scartate, 2);
  ASSERT_EQ(r.s->nfacce, 6);
  int rosse = 0;
  for (int f = 0; f < r.s->nfacce; ++f) {
    const flusso::FacciaLetta &x = r.s->facce[f];
    if (!x.colorata) continue;
    ++rosse;
    EXPECT_EQ(x.rgb[0], 1.0f);
    EXPECT_EQ(x.rgb[1], 0.0f);
  }
  EXPECT_EQ(rosse, 1);
  // The one face with a colour has no area and is dropped: what is left
  // keeps the slot's colour, and the surface is not a coloured one.
  const Flusso g = nel_flusso(
      "OFF\n4 5 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n"
      "3 0 3 2\n3 1 2 3\n3 0 0 1 255 0 0\n",
      "off");
  ASSERT_EQ(g.esito, flusso::ESITO_SUPERFICIE) << g.motivo;
  EXPECT_EQ(g.s->colorata, 0);
  EXPECT_EQ(g.s->nfacce, 4);
}

// ---- The choice of a reader.

TEST(LetturaFormati, IlContenutoScegliePrimaDellEstensione) {
  const std::string off =
      std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO;
  const std::string nuda =
      std::string("5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO;
  const std::string p = ply({vertici({}), facce()}, ASCII);
  struct Caso {
    const std::string &byte;
    const char *estensione;
    lettore::Formato formato;
  } casi[] = {
      {off, "obj", lettore::FORMATO_OFF},
      {off, nullptr, lettore::FORMATO_OFF},
      {p, "off", lettore::FORMATO_PLY},
      {p, "stl", lettore::FORMATO_PLY},
      {nuda, "OFF", lettore::FORMATO_OFF},
      {nuda, "obj", lettore::FORMATO_ALTRO},
      {nuda, "ply", lettore::FORMATO_PLY},
  };
  for (const Caso &c : casi)
    EXPECT_EQ(lettore::formato_di(
                  reinterpret_cast<const unsigned char *>(c.byte.data()),
                  c.byte.size(), c.estensione),
              c.formato)
        << c.byte.substr(0, 8) << " ." << (c.estensione ? c.estensione : "");
  EXPECT_STREQ(lettore::estensione_di("a/b.c/nome.Off"), "Off");
  EXPECT_EQ(lettore::estensione_di("a/b.c/nome"), nullptr);
  EXPECT_EQ(lettore::estensione_di(".nascosto"), nullptr);
}

// ---- Broken files: one line each, saying what and where.

std::string off_con_facce(const std::string &facce) {
  return std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + facce;
}

TEST(LetturaFormati, OgniGuastoEUnaRigaCheDiceCosaEDove) {
  Grande corto;
  corto.b = off_binario("OFF", false, 0);
  corto.b.resize(corto.b.size() - 10);
  Grande colore5;
  colore5.b = off_binario("OFF", false, 0);
  colore5.b.resize(colore5.b.size() - 4);
  colore5.i(5);
  const std::string ply_ok = ply({vertici({}), facce()}, PICCOLA);
  Elem lunga = facce();
  lunga.righe[1].assign(201, 0.0);
  lunga.righe[1][0] = 200;
  std::string ply_lista = ply({vertici({}), lunga}, PICCOLA);
  ply_lista.resize(ply_lista.size() - 197 * 4);
  Elem fuori = facce();
  fuori.righe[1] = {3, 0, 1, 5};
  Elem negativo = facce();
  negativo.righe[1] = {3, 0, -1, 4};
  Elem infinito = vertici({});
  infinito.righe[4][1] = INFINITY;
  Elem senza_x{"vertex", {{"float", "y"}, {"float", "z"}}, {{0, 0}}};
  struct Caso {
    const char *nome;
    std::string byte;
    const char *estensione;
    const char *errore;
  } casi[] = {
      {"w = 0", "4OFF\n3 1 0\n0 0 0 1\n1 0 0 0\n0 1 0 1\n3 0 1 2\n", "off",
       "OFF, line 4: point 1 has w = 0, a point at infinity"},
      {"a negative index", off_con_facce("4 0 3 2 1\n3 0 -1 4\n"), "off",
       "OFF, line 9: face 1 names point -1, and points are numbered from 0"},
      {"an index out of range", off_con_facce("4 0 3 2 1\n3 0 1 5\n"), "off",
       "OFF, line 9: face 1 names point 5, and the file has 5 points"},
      {"counts beyond the file", "OFF\n1000000000 1 0\n0 0 0\n3 0 0 0\n", "off",
       "OFF, line 2: 1000000000 points and 1 faces, more than the rest of the "
       "file holds"},
      {"a word for a coordinate", "OFF\n3 1 0\n0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n",
       "off", "OFF, line 4: point 1: \"x\" is not a coordinate"},
      {"a NaN coordinate", "OFF\n3 1 0\n0 0 0\n1 nan 0\n0 1 0\n3 0 1 2\n",
       "off",
       "OFF, line 4: point 1: coordinates are not finite (NaN, infinite, or "
       "beyond 1.8e308)"},
      {"an infinite PLY coordinate", ply({infinito, facce()}, ASCII), "ply",
       "PLY, line 14: vertex 4 has coordinates that are not finite (NaN, "
       "infinite, or beyond 1.8e308)"},
      {"a face of no corners", off_con_facce("0\n3 0 1 4\n"), "off",
       "OFF, line 8: face 0 has 0 corners"},
      {"a face colour of 2 numbers", off_con_facce("4 0 3 2 1 1 1\n3 0 1 4\n"),
       "off",
       "OFF, line 8: face 0 ends in 2 numbers, where a colour is nothing, one "
       "integer, or 3 or 4 numbers"},
      {"words after the last face", off_con_facce(FACCE_TESTO) + "3 0 1 2\n",
       "off", "OFF, line 10: \"3\" after the last face"},
      {"a point's colour of 2 numbers",
       "COFF\n3 1 0\n0 0 0 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n3 0 1 2\n", "off",
       "OFF, line 3: point 0 has 2 numbers after its place, where a colour of "
       "3 or 4 are expected"},
      {"a word that is not OFF", "OFFICE\n", "off",
       "OFF, line 1: the file begins with \"OFFICE\", which is neither an OFF "
       "keyword nor a count"},
      {"only points and lines", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n1 0\n2 1 2\n",
       "off", "no faces: the file holds only points or lines"},
      {"a binary file cut short", corto.b, "off",
       "OFF, byte 107: face 1 has 3 corners, more than the rest of the file "
       "holds"},
      {"a binary face colour of 5 numbers", colore5.b, "off",
       "OFF, byte 123: face 1 has a colour of 5 numbers, where 0, 1, 3 or 4 "
       "are allowed"},
      {"a binary PLY cut short", ply_ok.substr(0, ply_ok.size() - 2), "ply",
       "PLY, byte 255: face 1 is cut short: the file ends in it"},
      {"a list count past the end", ply_lista, "ply",
       "PLY, byte 247: face 1 has a list of 200 items, more than the rest of "
       "the file holds"},
      {"a PLY index out of range", ply({vertici({}), fuori}, ASCII), "ply",
       "PLY, line 16: face 1 names point 5, and the file has 5 points"},
      {"a negative PLY index", ply({vertici({}), negativo}, PICCOLA), "ply",
       "PLY, byte 255: face 1 names point -1, and points are numbered from 0"},
      {"a PLY count beyond the file",
       "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\n"
       "property float x\nproperty float y\nproperty float z\nend_header\n",
       "ply",
       "PLY, line 3: the element vertex has 1000000000 items, more than the "
       "rest of the file holds"},
      {"a PLY header with no end", "ply\nformat ascii 1.0\nelement vertex 3\n",
       "ply", "PLY, line 4: the header has no end_header line"},
      {"a PLY vertex with no x", ply({senza_x}, ASCII), "ply",
       "PLY, line 3: the vertex element has no x, y and z"},
      {"an unknown PLY format",
       "ply\nformat binary_middle_endian 1.0\nend_header\n", "ply",
       "PLY, line 2: the format \"binary_middle_endian\" is none of ascii, "
       "binary_little_endian and binary_big_endian"},
      {"an ASCII value that does not fit its type",
       ply({vertici({{"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}},
                    {{300, 0, 0}}),
            facce()},
           ASCII),
       "ply",
       "PLY, line 13: vertex 0 has \"300\" where an integer that fits a uchar "
       "is expected"},
      {"a PLY line that is no header line",
       "ply\nformat ascii 1.0\nCreated by "
       "hand\nend_header\n",
       "ply", "PLY, line 3: \"Created\" begins no line of a PLY header"},
      {"no PLY at the start", "plyx\n", "ply",
       "PLY, line 1: the file does not begin with a line \"ply\""},
      {"an empty file", "", "ply", "unreadable: the file is empty"},
  };
  for (const Caso &c : casi) {
    const Letta r = leggi(c.byte, c.estensione);
    EXPECT_FALSE(r.letta) << c.nome;
    EXPECT_EQ(r.errore, c.errore) << c.nome;
  }
}

// ---- Files nobody here wrote, read by ours and by the library.

const std::string MODELLI = MODELLI_ASSIMP;

std::string contenuto(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The files that one reads and the other refuses, and why the one that
// reads is wrong. Where both refuse a file (OFF/invalid.off, whose counts
// line lacks the edges; PLY/points.ply, a point cloud; PLY/pond.0.ply,
// a point cloud cut short by 69 bytes; PLY/issue623.ply, whose vertex
// element holds the faces' list) the reasons differ, not the outcome.
const std::map<std::string, const char *> DISACCORDI = {
    {"PLY/Wuson.ply",
     "its third header line (\"Created by Blender3D 247 ...\") is neither a "
     "comment nor a PLY keyword: the library passes over it, ours refuses "
     "the file naming the line"},
};

// The first face whose corners differ between a and b beyond single
// precision (Assimp's parser of numbers rounds to a float within a unit
// of the last place or two), described; "" when none does.
std::string differenza(const Maglia &a, const Maglia &b) {
  if (a.nfacce() != b.nfacce())
    return std::to_string(a.nfacce()) + " faces against " +
           std::to_string(b.nfacce());
  for (std::size_t f = 0; f < a.nfacce(); ++f) {
    if (a.nangoli(f) != b.nangoli(f))
      return "face " + std::to_string(f) + ": corner counts differ";
    for (std::uint32_t k = 0; k < a.nangoli(f); ++k)
      for (int c = 0; c < 3; ++c) {
        const double x = float(a.punto(a.faccia(f)[k])[c]);
        const double y = float(b.punto(b.faccia(f)[k])[c]);
        if (std::fabs(x - y) > 3e-7 * std::max(1.0, std::fabs(x)))
          return "face " + std::to_string(f) + ", corner " + std::to_string(k) +
                 ": " + std::to_string(x) + " against " + std::to_string(y);
      }
  }
  return "";
}

TEST(LetturaFormati, IModelliDiProvaSonoLettiComeDallaLibreria) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  int confrontati = 0;
  for (const char *cartella : {"OFF", "PLY"})
    for (const auto &e : fs::directory_iterator(MODELLI + "/" + cartella)) {
      const std::string nome =
          fs::path(e.path()).lexically_relative(MODELLI).string();
      const std::string byte = contenuto(e.path());
      const char *estensione = lettore::estensione_di(nome.c_str());
      const Letta nostra = leggi(byte, estensione ? estensione : cartella);
      Letta libreria;
      flusso::Avanzamento avanzamento(NESSUNA_USCITA);
      try {
        libreria.m = lettore::leggi_libreria(
            reinterpret_cast<const unsigned char *>(byte.data()), byte.size(),
            (std::string("memoria.") + (estensione ? estensione : "off"))
                .c_str(),
            -1, avanzamento);
        libreria.letta = true;
      } catch (const lettore::ErroreFile &x) {
        libreria.errore = x.what();
      }
      lettore::fine_liberazione();
      std::printf("%-24s ours: %s; library: %s\n", nome.c_str(),
                  nostra.letta
                      ? (std::to_string(nostra.m.nfacce()) + " faces").c_str()
                      : nostra.errore.c_str(),
                  libreria.letta
                      ? (std::to_string(libreria.m.nfacce()) + " faces").c_str()
                      : libreria.errore.c_str());
      const auto d = DISACCORDI.find(nome);
      if (d != DISACCORDI.end()) {
        EXPECT_NE(nostra.letta, libreria.letta)
            << nome << " is listed as a disagreement but both read it alike";
        continue;
      }
      EXPECT_EQ(nostra.letta, libreria.letta)
          << nome << ": ours: " << nostra.errore
          << "; library: " << libreria.errore;
      if (!nostra.letta || !libreria.letta) continue;
      EXPECT_EQ(differenza(nostra.m, libreria.m), "") << nome;
      ++confrontati;
    }
  EXPECT_GE(confrontati, 5);
}

}  // namespace
