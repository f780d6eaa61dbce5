// The reader's own readers of OFF, PLY, STL and OBJ: a table of small
// files, one for each variant of each format, with the mesh each must
// give; a table of broken files with the line each error must say; and
// every OFF, PLY, STL and OBJ file of Debian's Assimp test models read by
// ours and by the library, to single precision, which must agree but
// where a table says why they do not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "adattamento.h"
#include "decodifica.h"
#include "invio.h"
#include "lettore.h"
#include "lettura.h"
#include "lettura_obj.h"
#include "lettura_off.h"
#include "lettura_ply.h"
#include "lettura_propria.h"
#include "lettura_stl.h"
#include "maglia.h"
#include "programma_lettore.h"
#include "scrittura.h"

namespace {

namespace fs = std::filesystem;
using lettore::Maglia;

// A sink that drops the records handed to it. The readers report progress as they go, so each test
// that looks at the mesh alone still needs an Avanzamento, and this one writes nowhere.
const flusso::Uscita NESSUNA_USCITA = [](const unsigned char *, std::size_t) {};

// What one reading gave: either letta is true and m holds the mesh, or letta is false, m is the
// empty mesh it began as, and errore says why. Tests look at letta before they touch m.
struct Letta {
  bool letta = false;
  Maglia m;
  std::string errore;
};

// The bytes through the reader that the reader chooses for them; the
// files they name beneath the folder open on cartella.
Letta leggi(const std::string &byte, const char *estensione,
            int cartella = -1) {
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  const auto *d = reinterpret_cast<const unsigned char *>(byte.data());
  Letta r;
  const lettore::Formato f = lettore::formato_di(d, byte.size(), estensione);
  // No reader here takes these bytes, which is no exception but an outcome of its own. The text
  // put in errore makes a case sent the wrong way say so when its mesh is asked for.
  if (f == lettore::FORMATO_ALTRO) {
    r.errore = "left to the library";
    return r;
  }
  // letta is set after the assignment, so a reader that throws halfway leaves it false. ErroreFile
  // alone is caught: it is how a reader refuses a file. Any other exception leaves this function
  // and fails the test that called it.
  try {
    r.m = lettore::leggi_proprio(f, d, byte.size(), cartella, avanzamento);
    r.letta = true;
  } catch (const lettore::ErroreFile &e) {
    r.errore = e.what();
  }
  return r;
}

using Punto = std::array<double, 3>;
using Colore = std::array<float, 3>;
// The colour of a face that has none, in a mesh where some other face has one. The first channel
// carries the mark and the other two are 0; confronta compares all three, so a reader must fill
// them in just this way.
constexpr Colore SENZA = {lettore::SENZA_COLORE, 0, 0};

// The mesh a case must give. An empty vector is a demand too: confronta compares sizes first, so
// normals or colours that a file should not yield make the case fail. The fields are filled by
// position in piramide(), so a new one belongs at the end, or in every such list.
struct Attesa {
  std::vector<Punto> punti;
  std::vector<std::vector<std::uint32_t>> facce;
  std::vector<Punto> normali;        // empty when the file has none
  std::vector<Colore> colori;        // each face's own, empty when none has one
  std::vector<Colore> colori_punti;  // of each point, empty when none
  // mappa counts the faces whose colour is an index into a colour map, which stay in the mesh
  // without a colour. scartate counts what was left out: faces of 1 or 2 corners and, in OBJ, the
  // point and line statements as well.
  std::size_t mappa = 0, scartate = 0;
  // Welded by the reader: the points distinct, and normal k one of the
  // directions at point normali_di[k].
  bool saldata = false;
  // Runs beside normali, one entry for each direction, and names a point by its index. Left empty
  // for the formats whose normals go one to a point.
  std::vector<std::uint32_t> normali_di;
};

// Holds a reading against what its case expects, array by array. Places, normals and indices must
// be equal exactly; colours may be off by 1e-6, since they come from divisions. An ASSERT that
// fails leaves this function alone, so the caller's loop goes on with its next case, and the trace
// puts the case's name on each failure.
void confronta(const Letta &r, const Attesa &a, const std::string &nome) {
  SCOPED_TRACE(nome);
  ASSERT_TRUE(r.letta) << r.errore;
  const Maglia &m = r.m;
  // Sizes are asserted before the elements are compared, here and below: the loops run over the
  // expected sizes and would read past the end of a shorter mesh.
  ASSERT_EQ(m.npunti(), a.punti.size());
  for (std::size_t i = 0; i < a.punti.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(m.punto(i)[k], a.punti[i][k]) << "point " << i;
  ASSERT_EQ(m.nfacce(), a.facce.size());
  // Corners are compared in order and from the same first one. A face turned round, such as 3 2 1
  // 0 for 0 3 2 1, has the same shape but fails.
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
  // The counts are compared even where a case sets none, so a reader that drops a face, or takes a
  // colour for an index, cannot go unnoticed in the cases that are about something else.
  EXPECT_EQ(m.facce_mappa, a.mappa);
  EXPECT_EQ(m.facce_scartate, a.scartate);
  EXPECT_EQ(m.saldata, a.saldata);
  EXPECT_EQ(m.normali_di, a.normali_di);
}

// ---- OFF: a square pyramid, its base a quadrilateral, and one triangle
// of its sides, written every way the format allows.

const std::vector<Punto> PIRAMIDE = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
// Both faces turn outwards. The base 0 3 2 1 runs so that its normal is 0 0 -1, and the side 0 1 4
// has the normal 0 -1 0.5; the normals written in the cases further down agree with them.
const std::vector<std::vector<std::uint32_t>> FACCE_PIRAMIDE = {{0, 3, 2, 1},
                                                                {0, 1, 4}};
// The text of PIRAMIDE and, on the next line, of FACCE_PIRAMIDE: the two must change together. The
// coordinates are 0, 0.5 and 1, which binary holds exactly, so that places can be compared with no
// tolerance.
const char PUNTI_PIRAMIDE[] = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n";
const char FACCE_TESTO[] = "4 0 3 2 1\n3 0 1 4\n";

// The bare mesh: no normals, no colours, nothing left out, nothing welded. Cases take a copy and
// change what their file adds.
Attesa piramide() {
  return {PIRAMIDE, FACCE_PIRAMIDE, {}, {}, {}, 0, 0, false, {}};
}

// The pyramid's points with what follows each of them on its line.
std::string punti_con(const std::vector<std::string> &dopo) {
  // The tails are taken in turn, so a list of one gives all five points the same tail and a list
  // of five gives each its own. The list must not be empty, as its size is the divisor of the
  // remainder.
  std::string s;
  for (std::size_t i = 0; i < PIRAMIDE.size(); ++i) {
    char riga[64];
    std::snprintf(riga, sizeof riga, "%g %g %g", PIRAMIDE[i][0], PIRAMIDE[i][1],
                  PIRAMIDE[i][2]);
    // The brackets are needed: the blank joined to a string makes a string, to which the char
    // array can then be added. Without them two char pointers would be added, which does not
    // compile.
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
  // The bytes so far. i and f append to them and return the object, so that a record can be
  // written as one chain in the order of its fields.
  std::string b;
  Grande &i(std::int32_t v) {
    // Made unsigned before it is shifted, so that a negative number gives its two's complement
    // bytes. The shifts 24, 16, 8 and 0 put the high byte first: 5 becomes 00 00 00 05.
    const auto u = std::uint32_t(v);
    for (int s = 24; s >= 0; s -= 8) b += char((u >> s) & 0xff);
    return *this;
  }
  Grande &f(float v) {
    std::uint32_t u;
    // Copies the bits and not the value, then lets i order the bytes: 1.0f is 0x3F800000 and goes
    // out as 3F 80 00 00.
    std::memcpy(&u, &v, 4);
    return i(std::int32_t(u));
  }
};

// The pyramid as binary OFF after a keyword line; with colori, vertex
// colours of 4 floats; with colore_facce, the side's colour of n floats.
std::string off_binario(const char *chiave, bool colori_punti,
                        int colore_faccia) {
  Grande g;
  // The keyword line is text and ends with a single newline; the numbers begin at the very next
  // byte. The counts are 5 points, 2 faces and 0 edges.
  g.b = std::string(chiave) + " BINARY\n";
  g.i(5).i(2).i(0);
  for (std::size_t p = 0; p < PIRAMIDE.size(); ++p) {
    for (double c : PIRAMIDE[p]) g.f(float(c));
    // Four floats right after the point's three, red for points 0 to 3 and blue for point 4, with
    // an alpha of 1. These are the colours of PUNTI_ROSSI_E_BLU.
    if (colori_punti) {
      const bool blu = p == 4;
      g.f(blu ? 0 : 1).f(0).f(blu ? 1 : 0).f(1);
    }
  }
  // A binary face is its count of corners, the corners, then the count of its colour's numbers.
  // That last count is written even when it is 0, as here; without it the reader would take the
  // next face's 3 for it.
  g.i(4).i(0).i(3).i(2).i(1).i(0);
  // The side's count of colour numbers is the caller's, from 0 to 4, and the loop below writes as
  // many. More than 4 would read past the end of colore.
  g.i(3).i(0).i(1).i(4).i(colore_faccia);
  const float colore[4] = {0.25f, 0.5f, 0.75f, 1};
  for (int k = 0; k < colore_faccia; ++k) g.f(colore[k]);
  return g.b;
}

// One file and the mesh it must give; nome is what a failure shows.
struct CasoOff {
  const char *nome;
  std::string testo;
  Attesa attesa;
};

// Builds the table at run time, because most files are put together from the shared texts. Several
// cases in a row share one Attesa, which is changed a little between them, so their order within a
// block matters.
std::vector<CasoOff> casi_off() {
  std::vector<CasoOff> c;
  // Takes the mesh by value, so a case keeps the Attesa as it was when added and the changes made
  // for the next case do not reach it.
  auto aggiungi = [&](const char *nome, std::string testo, Attesa a) {
    c.push_back({nome, std::move(testo), std::move(a)});
  };
  // A byte-order mark before the keyword, blanks after it: what editors
  // write.
  aggiungi(
      "a byte-order mark",
      std::string("\xEF\xBB\xBFOFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
      piramide());
  aggiungi("blanks after the keyword",
           std::string("OFF \t \r\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  // The literal is cut in two after the mark because a hexadecimal escape takes in all the
  // hexadecimal digits that follow: \xBF5 would be read as one escape. Before the O of OFF, in the
  // case above, there is no such danger.
  aggiungi("a byte-order mark before counts with no keyword",
           std::string("\xEF\xBB\xBF"
                       "5 2 0\n") +
               PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  aggiungi("OFF", std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  aggiungi("no keyword", std::string("5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  // The keyword ends where a digit begins: OFF5 must be read as OFF and then a count of 5.
  aggiungi("keyword glued to the counts",
           std::string("OFF5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO,
           piramide());
  // Numbers are read across line ends here: the counts take two lines, point 0 has its third
  // number on the line after a comment, and the first face breaks after its third corner.
  aggiungi("comments and blank lines between numbers",
           "# a pyramid\n\nOFF # the keyword\n\n5 # points\n2 0\n"
           "0 0 # half a point\n0\n1 0 0\n\n# more\n1 1 0\n0 1 0\n0.5 0.5 1\n"
           "4 0 3 # corners\n 2 1\n3 0 1 4 # the side\n# end\n",
           piramide());
  // After the keyword come six numbers on one line: the counts 5 2 0 and then the whole of point
  // 0.
  aggiungi("counts and points on the keyword line, CRLF line ends",
           "OFF 5 2 0 0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n0.5 0.5 1\r\n"
           "4 0 3 2 1\r\n3 0 1 4\r\n",
           piramide());
  {
    Attesa a = piramide();
    a.colori_punti = PUNTI_ROSSI_E_BLU;
    // Integers above 1 set the scale of 0 to 255: 255 becomes 1. The alpha that follows is read
    // and dropped, since the mesh keeps three channels.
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
      // One tail for all five points: 1e300 is brought down to 1, -1e300 up to 0, and 0.5 is left
      // as it is.
      Attesa fuori = piramide();
      fuori.colori_punti.assign(5, {1, 0, 0.5f});
      aggiungi("COFF, colours beyond a float's range kept within 0 to 1",
               "COFF\n5 2 0\n" + punti_con({"1e300 -1e300 0.5"}) + FACCE_TESTO,
               fuori);
    }
    // Two texture numbers end each line, so what stands before them tells the colour's form: five
    // numbers are RGB and two, six are RGBA and two. In 255 0 0 255 0 1 the second 255 is
    // therefore alpha and the pair is 0 1.
    aggiungi("STCOFF, colours and texture coordinates",
             "STCOFF\n5 2 0\n" +
                 punti_con({"255 0 0 0.5 0.5", "1 0 0 1 0.5 0.5",
                            "1 0 0 0.5 0.5", "255 0 0 255 0 1", "0 0 1 1 1"}) +
                 FACCE_TESTO,
             a);
    // The same colours again, now with a normal in front of each. The normals come first on the
    // line, so a reader that took the colour first would find -1 in it.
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
  // The texture pair is passed over as far as this test sees: the expected mesh is the bare
  // pyramid, and confronta does not look at texture coordinates.
  aggiungi("STOFF", "STOFF\n5 2 0\n" + punti_con({"0.25 0.75"}) + FACCE_TESTO,
           piramide());
  // Each point is divided by its fourth number: 2 0 0 2 is 1 0 0, -1 -1 0 -1 is 1 1 0, and 1 1 2 2
  // is 0.5 0.5 1. The third point shows that a negative w is allowed; its z comes out as 0 over
  // -1, which compares equal to 0.
  aggiungi("4OFF, homogeneous coordinates",
           std::string("4OFF\n5 2 0\n0 0 0 1\n2 0 0 2\n-1 -1 0 -1\n0 4 0 4\n"
                       "1 1 2 2\n") +
               FACCE_TESTO,
           piramide());
  {
    // With two numbers to a point the missing third is 0, which flattens the apex into the base's
    // plane: point 4 becomes 0.5 0.5 0.
    Attesa a = piramide();
    for (Punto &p : a.punti) p[2] = 0;
    aggiungi("nOFF, dimension 2: z is 0",
             std::string("nOFF\n2\n5 2 0\n0 0\n1 0\n1 1\n0 1\n0.5 0.5\n") +
                 FACCE_TESTO,
             a);
  }
  // The dimension stands on a line of its own before the counts. Of the four numbers in 1 0 0 7
  // the 7 is read, so that the next point starts in the right place, and then dropped.
  aggiungi("nOFF, dimension 4: the fourth is left out",
           "nOFF\n4\n5 2 0\n" + punti_con({"7"}) + FACCE_TESTO, piramide());
  // The 4 of the keyword adds a w to the dimension that is written, so dimension 3 means four
  // numbers to a point.
  aggiungi("4nOFF, dimension 3 and w",
           "4nOFF\n3\n5 2 0\n" + punti_con({"1"}) + FACCE_TESTO, piramide());
  {
    // Ten points on the parabola y = x squared, which makes the decagon convex: 0 0, 1 1, 2 4 and
    // so on to 9 81. It has more corners than any other face in the table.
    Attesa a;
    std::string t = "OFF\n10 1 0\n";
    std::vector<std::uint32_t> decagono;
    for (int k = 0; k < 10; ++k) {
      a.punti.push_back({double(k), double(k * k), 0});
      t += std::to_string(k) + " " + std::to_string(k * k) + " 0\n";
      decagono.push_back(std::uint32_t(9 - k));
    }
    // The first number is the count, 10, and the corners 9 down to 0 follow it, which is the order
    // that decagono was filled in.
    t += "10 9 8 7 6 5 4 3 2 1 0\n";
    a.facce = {decagono};
    aggiungi("a face of 10 corners", t, a);
  }
  {
    // Two notations in one file: 255 0 0 on the scale of 255, and 0.0 0.5 1.0 1.0 on the scale of
    // 1 with its alpha dropped. The scale is settled for each face on its own.
    Attesa a = piramide();
    a.colori = {{1, 0, 0}, {0, 0.5f, 1}};
    aggiungi("face colours, integer RGB and real RGBA",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 255 0 0\n3 0 1 4 0.0 0.5 1.0 1.0\n",
             a);
    // A single integer after the corners is an index into a colour map, which the mesh cannot turn
    // into a colour: the face is marked as having none and counted. The other face still keeps its
    // red.
    a.colori = {{1, 0, 0}, SENZA};
    a.mappa = 1;
    aggiungi("a colour-map index beside a colour",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 255 0 0 255\n3 0 1 4 7\n",
             a);
    // The first colour turns up after a face that had none, so the reader has to mark the faces
    // already read. Without that, the red would land on face 0.
    a.colori = {SENZA, {1, 0, 0}};
    a.mappa = 0;
    aggiungi("a face with no colour before one with",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1\n3 0 1 4 1 0 0\n",
             a);
  }
  {
    // Indices give no colour, so the mesh must have no colour array at all rather than one full of
    // marks.
    Attesa a = piramide();
    a.mappa = 2;
    aggiungi("colour-map indices only: no colours",
             std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE +
                 "4 0 3 2 1 3\n3 0 1 4 0\n",
             a);
    // The mesh keeps both kinds of colour: the points' five, and the faces' array with its mark on
    // the base. Which of them is shown is settled later, from the mark.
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
    // The face 2 0 4 carries a colour, but it is left out along with it: the mesh stays
    // uncoloured. The corners of the faces that remain are not renumbered, as points are never
    // dropped with a face.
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
    // One number after the corners means an index, as in the text form: no colours are left in the
    // mesh and one face is counted.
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
    // The dimension comes first among the integers, then 3 points, 1 face and 0 edges. A point is
    // two places and a w: 2 0 2 is 1 0, and 0 3 3 is 0 1. The last 0 is the face's count of colour
    // numbers.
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

// Goes through leggi, so the choice of the reader is tested along with the reader itself, with off
// as the extension for the files that have no keyword.
TEST(LetturaOff, OgniVarianteDelFormatoDaLaSuaMaglia) {
  for (const CasoOff &c : casi_off())
    confronta(leggi(c.testo, "off"), c.attesa, c.nome);
}

// ---- PLY: the same pyramid, written as ASCII and as binary in both byte
// orders from one description.

enum Codifica { ASCII, PICCOLA, GRANDE };

// One property line of a header. With conteggio empty it is a single value; otherwise it is a
// list, with conteggio the type of its count and tipo that of its items.
struct Prop {
  std::string tipo;  // of the value, or of a list's items
  std::string nome;
  std::string conteggio = "";  // of a list, or empty
};

// An element with its properties and the values of each item. Values are kept as doubles whatever
// their type, since a double holds the integers of 32 bits and the floats exactly; one table thus
// serves all three encodings.
struct Elem {
  std::string nome;
  std::vector<Prop> prop;
  // Every item's values in order; a list's count before its items.
  std::vector<std::vector<double>> righe;
};

// Appends v in the bytes of the named type, under either of its two names. A name not listed
// leaves n at 0 and appends nothing. v must fit the type, since converting a double that is out of
// range is undefined; the one case that breaks a type's range, 300 for a uchar, is written as
// ASCII.
void metti_binario(std::string &b, const std::string &tipo, double v,
                   bool grande) {
  unsigned char x[8];
  std::size_t n = 0;
  // The size comes from the type the caller converts to, so each line below needs to name the type
  // just once. x has 8 bytes, as many as the widest, a double.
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
  // memcpy gives the bytes in the machine's own order, taken to be little-endian, and they are
  // reversed for the other. For one byte n / 2 is 0 and nothing moves.
  if (grande)
    for (std::size_t i = 0; i < n / 2; ++i) std::swap(x[i], x[n - 1 - i]);
  b.append(reinterpret_cast<const char *>(x), n);
}

std::string ply(const std::vector<Elem> &elementi, Codifica codifica,
                const std::string &commenti = "") {
  // Indexed by Codifica, so the order of the names must follow that of the enumeration.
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
      // k walks the row's flat values while the loop walks the properties. For the row 4 0 3 2 1
      // the list's count is at k = 0, and its items are at 1 to 4.
      std::size_t k = 0;
      for (const Prop &p : e.prop) {
        std::size_t n = 1;
        if (!p.conteggio.empty()) {
          // A list's length is taken from the row itself, so a count written there that is larger
          // than the items that follow would make the loop below read past the row's end.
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
            // Nine significant digits bring a float back exactly. They are also just enough to
            // write 999999999 in full, the largest integer in the table; one of ten digits would
            // come out with an exponent and be no integer for the reader.
            std::snprintf(s, sizeof s, "%.9g ", riga[k]);
            b += s;
          } else {
            metti_binario(b, p.tipo, riga[k], codifica == GRANDE);
          }
        }
      }
      // One item to a line in ASCII. In binary the items follow each other with nothing between
      // them.
      if (codifica == ASCII) b += "\n";
    }
  return b;
}

// The pyramid's points with more values after x, y, z.
Elem vertici(std::vector<Prop> prop,
             const std::vector<std::vector<double>> &dopo = {{}}) {
  // The pyramid's places as floats, then the caller's properties. The default for dopo is one
  // empty row and not an empty list, because its size is a divisor below.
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

// The pyramid's faces, with a property of int indices and uchar counts, and more properties after
// the list. valori needs a row for each of the two faces.
Elem facce(std::vector<Prop> dopo = {},
           const std::vector<std::vector<double>> &valori = {{}, {}}) {
  Elem e{"face", {{"int", "vertex_indices", "uchar"}}, {}};
  e.prop.insert(e.prop.end(), dopo.begin(), dopo.end());
  e.righe = {{4, 0, 3, 2, 1}, {3, 0, 1, 4}};
  for (std::size_t f = 0; f < 2; ++f)
    e.righe[f].insert(e.righe[f].end(), valori[f].begin(), valori[f].end());
  return e;
}

// A description and its mesh; the three encodings of it must all give that same mesh.
struct CasoPly {
  const char *nome;
  std::vector<Elem> elementi;
  Attesa attesa;
  std::string commenti = "";
};

// Most cases start from vertici and facce and add the one thing they test. As in the table for
// OFF, an Attesa is reused within a block, and what the last case set is cleared before the next.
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
    // The fourth number is the alpha, 128 at the last point: it must be read, so that the next
    // point begins in the right place, but must not dim the blue.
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
    // A float colour is already on the scale of 0 to 1. Divided by 255 like a uchar, it would come
    // out nearly black.
    c.push_back(
        {"vertex colours, float",
         {vertici({{"float", "red"}, {"float", "green"}, {"float", "blue"}},
                  {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
          facce()},
         a});
    // The faces' own colours are expected beside the points', not in place of them. They differ
    // from what the points would give, so a mix-up of the two shows.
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
    // uchar values between the ends of their scale, each its own 1/255.
    const Colore mezzo = {128.f / 255, 64.f / 255, 32.f / 255};
    // The same numbers the other way round for the second face: channels in the wrong order, or
    // one face's colour given to the other, would not pass.
    const Colore rovescio = {32.f / 255, 64.f / 255, 128.f / 255};
    const std::vector<Prop> rgb = {
        {"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}};
    Attesa a = piramide();
    a.colori_punti = {mezzo, mezzo, mezzo, mezzo, mezzo};
    c.push_back({"vertex colours, uchar 128, 64 and 32",
                 {vertici(rgb, {{128, 64, 32}}), facce()},
                 a});
    a.colori_punti = {};
    a.colori = {mezzo, rovescio};
    c.push_back({"face colours, uchar 128, 64 and 32",
                 {vertici({}), facce(rgb, {{128, 64, 32}, {32, 64, 128}})},
                 a});
  }
  c.push_back({"a writer's line of no keyword, as Blender's",
               {vertici({}), facce()},
               piramide(),
               "Created by Blender3D 247 - www.blender.org, source file: \n"
               "and another\n"});
  {
    // Every integer type on the scale of its own range.
    Attesa a = piramide();
    // The divisor is the greatest value of the type: 32768 of a ushort is 32768/65535, about
    // 0.500008, and 65535 is 1.
    const Colore mezzo = {float(32768.0 / 65535), 0, 1};
    a.colori_punti = {mezzo, mezzo, mezzo, mezzo, mezzo};
    c.push_back(
        {"vertex colours, ushort",
         {vertici({{"ushort", "red"}, {"ushort", "green"}, {"ushort", "blue"}},
                  {{32768, 0, 65535}}),
          facce()},
         a});
    // Signed types are divided by their greatest positive value, 16384/32767 and 127/127, and what
    // is below zero becomes 0: both the -5 of the short and the -128 of the char. The uint's
    // 999999999 is about 0.2328 of its range.
    a.colori_punti = {};
    a.colori = {{float(16384.0 / 32767), 0, 1},
                {0, float(999999999 / 4294967295.0), 0}};
    c.push_back({"face colours, short and uint",
                 {vertici({}),
                  facce({{"short", "red"}, {"uint", "green"}, {"char", "blue"}},
                        {{16384, 0, 127}, {-5, 999999999, -128}})},
                 a});
  }
  {
    Attesa a = piramide();
    a.colori_punti = PUNTI_ROSSI_E_BLU;
    c.push_back({"vertex colours named r, g and b",
                 {vertici({{"uchar", "r"}, {"uchar", "g"}, {"uchar", "b"}},
                          {{255, 0, 0},
                           {255, 0, 0},
                           {255, 0, 0},
                           {255, 0, 0},
                           {0, 0, 255}}),
                  facce()},
                 a});
    a.colori_punti = {};
    a.colori = {{0, 1, 0}, {0, 0, 1}};
    c.push_back(
        {"face colours named r, g and b",
         {vertici({}), facce({{"float", "r"}, {"float", "g"}, {"float", "b"}},
                             {{0, 1, 0}, {0, 0, 1}})},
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
    // The first item is shine 0.5 and a list of 2, the values 1 and 2; the second has an empty
    // list. In binary nothing marks where an item ends, so the reader must walk the list counts to
    // find the points after them.
    Elem materiali{"material",
                   {{"float", "shine"}, {"float", "bar", "uchar"}},
                   {{0.5, 2, 1, 2}, {0.25, 0}}};
    Elem spigoli{"edge",
                 {{"int", "vertex1"}, {"int", "vertex2"}},
                 {{0, 1}, {1, 2}, {2, 3}}};
    // Something to pass over in each position: an element before the points, a value and a list
    // after each point's places, a value after each face's corners, and an element at the end.
    c.push_back({"elements and properties to pass over",
                 {materiali,
                  vertici({{"double", "s"}, {"short", "extra", "ushort"}},
                          {{0.5, 2, -3, 4}, {0.25, 0}}),
                  facce({{"int", "flags"}}, {{7}, {8}}), spigoli},
                 piramide()});
  }
  {
    // y is a char, which cannot hold the apex's 0.5, so the last point is moved to 0.5 0 1 both
    // here and in the mesh expected.
    Elem v{"vertex", {{"double", "x"}, {"char", "y"}, {"float64", "z"}}, {}};
    for (const Punto &p : PIRAMIDE) v.righe.push_back({p[0], p[1], p[2]});
    v.righe[4] = {0.5, 0, 1};
    Attesa a = piramide();
    a.punti[4] = {0.5, 0, 1};
    Elem f{"face", {{"uint32", "vertex_index", "uint"}}, {}};
    f.righe = {{4, 0, 3, 2, 1}, {3, 0, 1, 4}};
    // The faces come before the points in the file, so their corners are read while no point is
    // there yet.
    c.push_back(
        {"faces first, vertex_index, uint counts, any scalar type", {f, v}, a});
  }
  {
    // A face of 2 corners goes first and one of 1 last, around the two that stay. The first would
    // shift the others if it left an empty face behind.
    Elem f = facce();
    f.righe.insert(f.righe.begin(), {2, 0, 4});
    f.righe.push_back({1, 3});
    Attesa a = piramide();
    a.scartate = 2;
    c.push_back({"faces of 1 and 2 corners are left out", {vertici({}), f}, a});
  }
  return c;
}

// One description, three encodings and one mesh. The encoding is added to the name, as a fault in
// the order of bytes would show in one of them alone.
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

// The header written as writers other than this test's write it, each
// way in every encoding: the data after it untouched.
TEST(LetturaPly, LIntestazioneScrittaInAltriModiDaLaStessaMaglia) {
  // Each way takes the header that ply() writes and changes what stands around its lines.
  struct Caso {
    const char *nome;
    std::string prima;    // before the header
    const char *fine;     // each header line's end
    const char *in_coda;  // blanks at the end of each header line
  } casi[] = {
      {"CR LF line ends", "", "\r\n", ""},
      {"CR line ends", "", "\r", ""},
      {"blanks after every word", "", "\n", " \t "},
      {"blanks and CR LF", "", "\r\n", "  "},
      {"a byte-order mark", "\xEF\xBB\xBF", "\n", ""},
      {"a byte-order mark, blanks and CR LF", "\xEF\xBB\xBF", "\r\n", " "},
  };
  for (const Caso &c : casi)
    for (Codifica codifica : {ASCII, PICCOLA, GRANDE}) {
      const std::string b = ply({vertici({}), facce()}, codifica);
      // Where the data begins: end_header and its newline are 11 characters. What comes after is
      // appended untouched, since in binary data a byte equal to a newline is no line end.
      const std::size_t fine = b.find("end_header\n") + 11;
      std::string testata = c.prima;
      // Takes the header a line at a time, without its newline, and puts the blanks and the line
      // end of the case after each. The last line's newline is at fine - 1, so i ends exactly at
      // fine. With CR alone there is no doubt whether an LF belongs to it: the data begins with
      // the digit 0 in ASCII and with a zero byte in binary.
      for (std::size_t i = 0; i < fine;) {
        const std::size_t a = b.find('\n', i);
        testata += b.substr(i, a - i) + c.in_coda + c.fine;
        i = a + 1;
      }
      confronta(leggi(testata + b.substr(fine), "ply"), piramide(),
                std::string(c.nome) + ", encoding " + std::to_string(codifica));
    }
}

// The lines of no keyword that a header's reading passes over are said
// on stderr, which the viewer shows under --verbose: the first by its
// line, the rest counted, however many.
TEST(LetturaPly, LeRigheSenzaParolaChiaveSonoDette) {
  const struct {
    const char *righe;
    std::string detto;
  } casi[] = {
      {"", ""},
      {"Created by Blender3D 247\n",
       "PLY, line 3: \"Created\" begins no line of a PLY header: the line is "
       "passed over\n"},
      {"Created by Blender3D 247\n\xEF\xBB\xBF\nno more\n",
       "PLY, line 3: \"Created\" begins no line of a PLY header: the line is "
       "passed over\nPLY: 2 more header lines that begin with no keyword are "
       "passed over\n"},
  };
  for (const auto &c : casi) {
    ::testing::internal::CaptureStderr();
    // The reading stands alone between the start and the end of the capture. The mesh is checked
    // afterwards, so that whatever a failure prints cannot be taken for the reader's own words.
    const Letta r = leggi(ply({vertici({}), facce()}, ASCII, c.righe), "ply");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.detto) << c.righe;
    confronta(r, piramide(), c.righe);
  }
}

// ---- STL: the pyramid's base as two triangles and one of its sides,
// facets of floats that the reader welds as it reads them.

struct Facet {
  // Need not be of unit length, as the side's 0 -2 1 is not: the weld brings it to length 1.
  std::array<float, 3> normale;
  std::array<Punto, 3> angoli;
  // The 16-bit word that ends a facet in binary, where writers put colours. The ASCII form has no
  // place for it.
  std::uint16_t attributo = 0;
};

// Its normal as the weld keeps it: of unit length, by the product with
// the inverse of its length.
Punto unitaria(double x, double y, double z) {
  // Multiplies where a division would be the same on paper: confronta compares normals exactly,
  // and dividing could round the last bit differently. For 0 -2 1 the factor is 1/sqrt(5), about
  // 0.4472, giving 0 -0.8944 0.4472.
  const double l = 1 / std::sqrt(x * x + y * y + z * z);
  return {x * l, y * l, z * l};
}

const Punto GIU = {0, 0, -1};
const Punto FIANCO = unitaria(0, -2, 1);

// The base is cut along the diagonal from point 0 to point 2, so those two are met in both of its
// facets, and point 0 in all three. Nine corners in all fall on five points.
std::vector<Facet> facet_piramide() {
  const auto &p = PIRAMIDE;
  return {{{0, 0, -1}, {p[0], p[3], p[2]}},
          {{0, 0, -1}, {p[0], p[2], p[1]}},
          {{0, -2, 1}, {p[0], p[1], p[4]}}};
}

// Its points in the order the corners first meet them, and the directions
// at each: the base's at the first four, the side's at its three.
Attesa piramide_stl() {
  // The first facet meets points 0, 3 and 2 and numbers them 0, 1, 2; the second adds point 1 as
  // number 3; the third adds point 4 as number 4. Their faces are therefore 0 1 2, 0 2 3 and 0 3
  // 4.
  const auto &p = PIRAMIDE;
  Attesa a;
  a.punti = {p[0], p[3], p[2], p[1], p[4]};
  a.facce = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  a.normali = {GIU, GIU, GIU, GIU, FIANCO, FIANCO, FIANCO};
  // Seven directions for nine corners: the base's two facets have the same normal, which is kept
  // once at each of the two points they share. Points 0 and 3 appear twice, as the side meets the
  // base there in another direction.
  a.normali_di = {0, 1, 2, 3, 0, 3, 4};
  a.saldata = true;
  return a;
}

// A binary file: 80 bytes of header, the count as a little-endian uint, then 50 bytes to a facet,
// twelve floats and the attribute word. The pyramid's three facets make 84 + 150 = 234 bytes, the
// number that the errors below quote.
std::string stl_binario(const std::vector<Facet> &facet,
                        const std::string &testata = "") {
  std::string b = testata;
  // Fills the header with zeros up to its fixed size, and would cut a longer one, so the count is
  // at byte 80 whatever the text.
  b.resize(80, '\0');
  metti_binario(b, "uint", double(facet.size()), false);
  for (const Facet &f : facet) {
    for (float c : f.normale) metti_binario(b, "float", c, false);
    for (const Punto &p : f.angoli)
      for (double c : p) metti_binario(b, "float", c, false);
    metti_binario(b, "ushort", f.attributo, false);
  }
  return b;
}

// A facet as ASCII, in its usual layout.
std::string facet_testo(const Facet &f) {
  // With %g the numbers have six significant digits. The pyramid's survive that exactly, but the
  // sphere's do not, so its ASCII file and its binary one are not the same mesh and are never
  // compared with each other.
  char riga[128];
  std::snprintf(riga, sizeof riga, "  facet normal %g %g %g\n    outer loop\n",
                double(f.normale[0]), double(f.normale[1]),
                double(f.normale[2]));
  std::string s = riga;
  for (const Punto &p : f.angoli) {
    std::snprintf(riga, sizeof riga, "      vertex %g %g %g\n", p[0], p[1],
                  p[2]);
    s += riga;
  }
  return s + "    endloop\n  endfacet\n";
}

// One solid with a name. Its first line, newline included, is 15 characters, which the test with
// the long name cuts off by that number.
std::string stl_testo(const std::vector<Facet> &facet) {
  std::string s = "solid piramide\n";
  for (const Facet &f : facet) s += facet_testo(f);
  return s + "endsolid piramide\n";
}

// The attribute words of either convention.
constexpr std::uint16_t VISCAM_ROSSO = 0x8000 | 31 << 10;
// With the top bit set the word is a colour of the facet's own, five bits to a channel, blue in
// the lowest and red in the highest of them. 31 is a full channel.
constexpr std::uint16_t VISCAM_BLU = 0x8000 | 31;
// With the top bit clear the facet's own colour has its channels the other way round: the low five
// bits, blue in the constant above, are red here, and the next line has blue at the top.
constexpr std::uint16_t MAGICS_ROSSO = 31;
constexpr std::uint16_t MAGICS_BLU = 31 << 10;
// In this convention the set bit means the opposite of the first: the facet has no colour of its
// own and takes that of the whole part, written in the header.
constexpr std::uint16_t MAGICS_DELLA_PARTE = 0x8000;
const Colore ROSSO = {1, 0, 0}, BLU = {0, 0, 1};

struct CasoStl {
  const char *nome;
  std::string byte;
  Attesa attesa;
};

// All the cases go back to the pyramid's three facets, so the numbering and the directions of
// piramide_stl() hold for most of them, and each changes the one array it is about.
std::vector<CasoStl> casi_stl() {
  std::vector<CasoStl> c;
  const std::vector<Facet> f = facet_piramide();
  c.push_back({"binary", stl_binario(f), piramide_stl()});
  // The word solid at the start would suggest ASCII. The count of 3 facets makes 84 + 3 * 50 = 234
  // bytes, the size of the file, and that settles it as binary.
  c.push_back({"binary beginning with solid, known by its size",
               stl_binario(f, "solid piramide"), piramide_stl()});
  {
    // The middle facet keeps the word 0, whose top bit is clear. With no colour in the header it
    // has none, and is marked so between two that do.
    std::vector<Facet> g = f;
    g[0].attributo = VISCAM_ROSSO;
    g[2].attributo = VISCAM_BLU;
    Attesa a = piramide_stl();
    a.colori = {ROSSO, SENZA, BLU};
    c.push_back({"binary, colours with the flag set (VisCAM, SolidView)",
                 stl_binario(g), a});
    // The same copy with other words: red in the low bits, the part's colour, and blue in the high
    // ones. COLOR= in the header decides how they are read; the bytes 255, 128 and 0 after it are
    // the part's colour, expected on the middle facet as 1, 128/255 and 0.
    g[0].attributo = MAGICS_ROSSO;
    g[1].attributo = MAGICS_DELLA_PARTE;
    g[2].attributo = MAGICS_BLU;
    a.colori = {ROSSO, {1, 128.f / 255, 0}, BLU};
    c.push_back(
        {"binary, colours with the flag clear and the part's colour "
         "after COLOR= (Magics)",
         stl_binario(g, "made by hand COLOR=\xff\x80\x00\xff"), a});
  }
  {
    // A facet may give a normal that is none: here one of zeros and one with a NaN. They add no
    // direction, so the side's remains alone at its three points, 0, 3 and 4. The facets
    // themselves stay.
    std::vector<Facet> g = f;
    g[0].normale = {0, 0, 0};
    g[1].normale = {NAN, 0, 0};
    Attesa a = piramide_stl();
    a.normali = {FIANCO, FIANCO, FIANCO};
    a.normali_di = {0, 3, 4};
    c.push_back({"binary, normals of no length or not finite are none",
                 stl_binario(g), a});
    // With the last good normal gone both arrays must be empty. The mesh is still welded, which
    // does not depend on there being normals.
    g[2].normale = {0, 0, 0};
    a.normali.clear();
    a.normali_di.clear();
    c.push_back({"binary, no normal at all", stl_binario(g), a});
  }
  {
    // -0 and 0 are equal as numbers but differ in their bits, so a weld that went by the bits
    // would make a sixth and a seventh point.
    std::vector<Facet> g = f;
    g[1].angoli[0] = {-0.0, -0.0, 0};
    g[2].angoli[0] = {0, -0.0, -0.0};
    c.push_back(
        {"binary, -0 where 0 is: one point", stl_binario(g), piramide_stl()});
  }
  c.push_back({"ASCII", stl_testo(f), piramide_stl()});
  c.push_back({"ASCII after a byte-order mark", "\xEF\xBB\xBF" + stl_testo(f),
               piramide_stl()});
  // Everything a strict reader of lines would trip on: capitals, tabs, several words to a line, a
  // vertex that runs on to the next line, the forms +1, 5e-1 and -1e0, and no newline after the
  // last word.
  c.push_back({"ASCII, any case and spacing, CRLF, numbers over lines",
               "SOLID\r\n\tFacet Normal 0 0 -1\r\nOuter\tLoop\r\n"
               "VERTEX 0 0 0\r\nVertex 0 1 0 vertex 1\r\n 1 0\r\n"
               "EndLoop EndFacet\r\nfacet normal 0 0 -1e0 outer loop\r\n"
               "vertex 0 0 0 vertex 1 1 0 vertex +1 0 0 endloop endfacet\r\n"
               "facet normal 0 -2 1 outer loop vertex 0 0 0 vertex 1 0 0 "
               "vertex 5e-1 0.5 1 endloop endfacet\r\nENDSOLID",
               piramide_stl()});
  // The two solids are read as one mesh, welded across the boundary between them. The second has
  // no endsolid: the end of the file closes it.
  c.push_back({"ASCII, two solids, the last ending with the file",
               "solid a\n" + facet_testo(f[0]) + facet_testo(f[1]) +
                   "endsolid a\nsolid b\n" + facet_testo(f[2]),
               piramide_stl()});
  {
    // The side's three directions are the last in both arrays, so cutting each to four leaves the
    // base's.
    Attesa a = piramide_stl();
    a.normali.resize(4);
    a.normali_di.resize(4);
    std::string t = stl_testo(f);
    // The last facet line is found from the end, and the 19 characters replaced are the whole of
    // it, so what remains is the bare word facet.
    t.replace(t.rfind("facet normal 0 -2 1"), 19, "facet");
    c.push_back({"ASCII, a facet with no normal", t, a});
    t = stl_testo(f);
    // The three words after normal are passed over as one that is not finite, where they would be
    // an error in a coordinate.
    t.replace(t.rfind("facet normal 0 -2 1"), 19,
              "facet normal 1.#QNAN -1.#IND00 0");
    c.push_back({"ASCII, a normal written as some writers write NaN", t, a});
  }
  {
    // A loop of 4 is not cut into triangles but kept as a face of 4 corners. The loop of 2 leaves
    // no trace except the count: neither its point 7 7 7 nor its normal 1 0 0 is in the mesh.
    const auto &p = PIRAMIDE;
    Attesa a;
    a.punti = {p[0], p[3], p[2], p[1], p[4]};
    a.facce = {{0, 1, 2, 3}, {0, 3, 4}};
    a.normali = {GIU, GIU, GIU, GIU, FIANCO, FIANCO, FIANCO};
    a.normali_di = {0, 1, 2, 3, 0, 3, 4};
    a.saldata = true;
    a.scartate = 1;
    c.push_back({"ASCII, a loop of 4 is one face, a loop of 2 is left out",
                 "solid\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 0\n"
                 "vertex 0 1 0\nvertex 1 1 0\nvertex 1 0 0\nendloop\n"
                 "endfacet\nfacet normal 1 0 0\nouter loop\nvertex 0 0 0\n"
                 "vertex 7 7 7\nendloop\nendfacet\n" +
                     facet_testo(f[2]) + "endsolid\n",
                 a});
  }
  return c;
}

TEST(LetturaStl, OgniVarianteDelFormatoDaLaSuaMaglia) {
  for (const CasoStl &c : casi_stl())
    confronta(leggi(c.byte, "stl"), c.attesa, c.nome);
}

// A sphere's strips of facets, as big exports have them: their normals
// the faces' own turned a little this way and that (so that some at a
// point are one direction and some are not), a few with no area, some
// with a colour, a corner at -0 where others have 0.
std::vector<Facet> sfera_stl(int paralleli, int meridiani) {
  // Row i from pole to pole, column j around. Coordinates are rounded to floats first, so that the
  // binary file holds just what the facets say; the poles have a y of -0.
  auto punto = [&](int i, int j) -> Punto {
    if (i == 0 || i == paralleli) return {0.0, -0.0, i == 0 ? 1.0 : -1.0};
    const double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
    return {double(float(std::sin(t) * std::cos(f))),
            double(float(std::sin(t) * std::sin(f))),
            double(float(std::cos(t)))};
  };
  std::vector<Facet> v;
  // A fixed seed and arithmetic that wraps at 32 bits, which is defined for unsigned numbers: the
  // facets are the same at each run, so that a failure can be had again.
  unsigned caso = 12345;
  auto prossimo = [&] { return caso = caso * 1103515245u + 12345u; };
  for (int i = 0; i < paralleli; ++i)
    for (int j = 0; j < meridiani; ++j) {
      const Punto a = punto(i, j), b = punto(i + 1, j), c = punto(i + 1, j + 1),
                  d = punto(i, j + 1);
      // Each cell of the grid makes two triangles. In the first row a and d are both the pole, so
      // the second triangle has no area; in the last row b and c are, and it is the first one.
      for (const std::array<Punto, 3> &t :
           {std::array<Punto, 3>{a, b, c}, std::array<Punto, 3>{a, c, d}}) {
        Facet f;
        f.angoli = t;
        const double e[2][3] = {
            {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]},
            {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]}};
        // From 0 to 99/2000 = 0.0495, added to the x of the edges' cross product. The normals are
        // left at whatever length that gives; for a facet with no area it is all there is, and can
        // be zero.
        const double scarto = double(prossimo() % 100) / 2000;
        f.normale = {float(e[0][1] * e[1][2] - e[0][2] * e[1][1] + scarto),
                     float(e[0][2] * e[1][0] - e[0][0] * e[1][2]),
                     float(e[0][0] * e[1][1] - e[0][1] * e[1][0])};
        // About one facet in seven gets a word with the top bit set and 15 arbitrary bits of
        // colour, so that coloured faces are scattered over all the blocks.
        if (prossimo() % 7 == 0)
          f.attributo = std::uint16_t(0x8000 | (prossimo() & 0x7fff));
        v.push_back(f);
      }
    }
  return v;
}

// The same mesh to the bit, and the same stream after every stage.
void stessa_maglia(const Letta &a, const Letta &b, const std::string &nome) {
  // Compares two readings of the same bytes down to the stream they are sent as. Meshes that
  // differ anywhere would point to a result that depends on how the file was cut.
  SCOPED_TRACE(nome);
  ASSERT_TRUE(a.letta) << a.errore;
  ASSERT_TRUE(b.letta) << b.errore;
  // Compares the bytes of the doubles, which is stricter than comparing the numbers: 0 and -0
  // would pass as equal, while a NaN would differ from itself.
  auto bit = [](const std::vector<double> &v) {
    return std::string(reinterpret_cast<const char *>(v.data()),
                       v.size() * sizeof(double));
  };
  EXPECT_EQ(bit(a.m.posizioni), bit(b.m.posizioni));
  EXPECT_EQ(bit(a.m.normali), bit(b.m.normali));
  EXPECT_EQ(a.m.normali_di, b.m.normali_di);
  EXPECT_EQ(a.m.angoli, b.m.angoli);
  EXPECT_EQ(a.m.inizi, b.m.inizi);
  EXPECT_EQ(a.m.colori, b.m.colori);
  EXPECT_EQ(a.m.colori_punti, b.m.colori_punti);
  EXPECT_EQ(a.m.segmenti, b.m.segmenti);
  EXPECT_EQ(a.m.uv, b.m.uv);
  EXPECT_EQ(a.m.facce_scartate, b.m.facce_scartate);
  EXPECT_EQ(a.m.facce_mappa, b.m.facce_mappa);
  EXPECT_EQ(a.m.saldata, b.m.saldata);
  std::vector<unsigned char> flussi[2];
  // Takes each mesh through adatta and invia_superficie with a progress of its own, and gathers
  // the bytes. This would show a difference in some field that the comparisons above leave out.
  for (int k = 0; k < 2; ++k) {
    flusso::Avanzamento avanzamento(NESSUNA_USCITA);
    lettore::invia_superficie(
        [&](const unsigned char *d, std::size_t n) {
          flussi[k].insert(flussi[k].end(), d, d + n);
        },
        lettore::adatta(k == 0 ? a.m : b.m, avanzamento).superficie);
  }
  // Two empty streams would be equal and prove nothing.
  EXPECT_GT(flussi[0].size(), 0u);
  EXPECT_TRUE(flussi[0] == flussi[1]) << "the streams differ";
}

// Goes straight to the STL reader, past the choice of a format, because the number of threads can
// be given there.
Letta leggi_stl_con(const std::string &byte, unsigned fili) {
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  Letta r;
  try {
    r.m =
        lettore::leggi_stl(reinterpret_cast<const unsigned char *>(byte.data()),
                           byte.size(), avanzamento, fili);
    r.letta = true;
  } catch (const lettore::ErroreFile &e) {
    r.errore = e.what();
  }
  return r;
}

// A file read in blocks, each on a thread of its own, gives what it gives
// read in one, whatever the number of blocks, and where it goes wrong the
// same words; so does one whose cut falls where no facet ends.
TEST(LetturaStl, AUnoOAPiuFiliLaMagliaEIlFlussoSonoGliStessi) {
  // 60 rows of 80 cells make 9600 facets.
  const std::vector<Facet> sfera = sfera_stl(60, 80);
  std::vector<Facet> guasta = sfera;
  // Facet 7200 of 9600, well past the first block, so that the fault is found by a thread that
  // does not begin at the start of the file and must still be told by its place in the whole.
  guasta[guasta.size() * 3 / 4].angoli[1][2] = INFINITY;
  // One point in every facet, its normals turning slowly in three
  // interleaved runs: which of them are new directions at the point
  // depends on every one before, in blocks far before; some facets with
  // no normal. Those of the first half fit their faces, those of the
  // second do not, and a sixth of the file turned over makes most of
  // them not fit: the first blocks alone would take the other sense for
  // the file's.
  std::vector<Facet> ventaglio;
  for (int i = 0; i < 6000; ++i) {
    const double a = 2 * M_PI * i / 6000, b = 2 * M_PI * (i + 1) / 6000;
    Facet f;
    // The centre and two neighbours on the unit circle, turning anticlockwise, so that each face
    // looks along +z. The third corner is worked out just as the next facet's second is, and the
    // two are equal to the bit.
    f.angoli = {Punto{0, 0, 0}, Punto{std::cos(a), std::sin(a), 0},
                Punto{std::cos(b), std::sin(b), 0}};
    // An angle from +z in radians: i % 3 picks one of three runs 0.3 apart, each moving by 0.0004
    // a facet. The first run passes a right angle near facet 3927, as 0.0004 * 3927 is 1.5708, and
    // from there its normals look away from their faces.
    const double giro = 0.0004 * i + 0.3 * (i % 3);
    f.normale = {float(std::sin(giro)), 0, float(std::cos(giro))};
    if (i % 11 == 0) f.normale = {0, 0, 0};
    // Facets 2000 to 2999, a sixth of the file, with their normals reversed.
    if (i >= 2000 && i < 3000)
      for (float &c : f.normale) c = -c;
    ventaglio.push_back(f);
  }
  // The first vertex after two thirds of the text gets a wrong name, so that the error's line
  // number depends on counting the lines of the blocks before it.
  std::string testo_guasto = stl_testo(sfera);
  testo_guasto.replace(testo_guasto.find("vertex", testo_guasto.size() * 2 / 3),
                       6, "vertice");
  // Names in which a cut would fall, as in no facet: words that end
  // facets, and a name that is most of the file.
  std::string nomi = "solid endfacet endfacet\n";
  // After each 500 facets the solid ends and another begins, both lines ending in the word
  // endfacet, which there belongs to a name.
  for (std::size_t i = 0; i < sfera.size(); ++i) {
    nomi += facet_testo(sfera[i]);
    if (i % 500 == 499) nomi += "endsolid endfacet\nsolid endfacet endfacet\n";
  }
  nomi += "endsolid\n";
  std::string nome_lungo = "solid";
  while (nome_lungo.size() < 3000000) nome_lungo += " endfacet";
  // Drops the 15 characters of the first line that stl_testo writes, because the long name is
  // already the solid's first line.
  nome_lungo += "\n" + stl_testo(sfera).substr(15);
  // Loops of 4 and of 2 corners, facets with no normal, two solids.
  std::string varia = "solid a\n";
  // After facet 3000 come a loop of 4 corners with no normal, a loop of 2 that is left out, and
  // the end of one solid with the start of the next. The second solid is closed by the end of the
  // file.
  for (std::size_t i = 0; i < sfera.size(); ++i) {
    varia += facet_testo(sfera[i]);
    if (i == 3000)
      varia +=
          "facet outer loop vertex 0 0 0 vertex 1 0 0 vertex 1 1 0 vertex 0 1 "
          "0 endloop endfacet\nfacet normal 0 0 1 outer loop vertex 0 0 0 "
          "vertex 1 0 0 endloop endfacet\nendsolid a\nsolid b\n";
  }
  const struct {
    const char *nome;
    std::string byte;
  } casi[] = {
      {"binary", stl_binario(sfera)},
      {"binary, a corner not finite", stl_binario(guasta)},
      {"binary, one point in every facet", stl_binario(ventaglio)},
      {"ASCII", stl_testo(sfera)},
      {"ASCII, a misspelt keyword", testo_guasto},
      {"ASCII, names where the cuts fall", nomi},
      {"ASCII, a solid's name where the cut falls", nome_lungo},
      {"ASCII, loops of 4 and 2 corners, two solids", varia},
  };
  for (const auto &c : casi) {
    // The reading with one thread is the measure; those with 2, 3 and 7 must match it. The numbers
    // differ in kind so that the cuts fall in different places.
    const Letta uno = leggi_stl_con(c.byte, 1);
    for (unsigned fili : {2u, 3u, 7u}) {
      const std::string nome =
          std::string(c.nome) + ", " + std::to_string(fili) + " threads";
      const Letta piu = leggi_stl_con(c.byte, fili);
      // A faulty file must fail however many threads read it, and in the same words: with several
      // blocks at work, the error reported has to be the one met first in the file.
      if (!uno.letta) {
        EXPECT_FALSE(piu.letta) << nome;
        EXPECT_EQ(piu.errore, uno.errore) << nome;
        continue;
      }
      stessa_maglia(uno, piu, nome);
    }
    // Printed for whoever reads the log, and checked by nothing. The temporary string lives until
    // the call ends, so its c_str() is good for as long as printf needs it.
    std::printf("%-45s %s\n", c.nome,
                uno.letta
                    ? (std::to_string(uno.m.nfacce()) + " faces, " +
                       std::to_string(uno.m.normali_di.size()) + " directions")
                          .c_str()
                    : uno.errore.c_str());
  }
}

// ---- OBJ: the pyramid again, written every way the format allows.

const char PUNTI_OBJ[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n";
// OBJ counts points from 1, so 1 4 3 2 is the base 0 3 2 1 of the other formats.
const char FACCE_OBJ[] = "f 1 4 3 2\nf 1 2 5\n";

// The pyramid's points with what follows each of them on its line.
std::string punti_obj_con(const std::vector<std::string> &dopo) {
  // As punti_con does for OFF, with the letter v in front: the tails are taken in turn and the
  // list must not be empty.
  std::string s;
  for (std::size_t i = 0; i < PIRAMIDE.size(); ++i) {
    char riga[64];
    std::snprintf(riga, sizeof riga, "v %g %g %g", PIRAMIDE[i][0],
                  PIRAMIDE[i][1], PIRAMIDE[i][2]);
    s += riga + (" " + dopo[i % dopo.size()]) + "\n";
  }
  return s;
}

struct CasoObj {
  const char *nome;
  std::string testo;
  Attesa attesa;
};

std::vector<CasoObj> casi_obj() {
  std::vector<CasoObj> c;
  // A std::string, so that the literals after it in the cases can be joined with a plus.
  const std::string punti = PUNTI_OBJ;
  c.push_back({"OBJ", punti + FACCE_OBJ, piramide()});
  // With five points read, -5 is point 0 and -1 is point 4: -5 -2 -3 -4 becomes 0 3 2 1, and -5 -4
  // -1 becomes 0 1 4.
  c.push_back({"negative indices, counted back from the last point",
               punti + "f -5 -2 -3 -4\nf -5 -4 -1\n", piramide()});
  // A positive index may name a point that is written further on, so it cannot be checked against
  // the points until the file has been read through.
  c.push_back({"faces before their points", std::string(FACCE_OBJ) + punti,
               piramide()});
  // Texture coordinates of one, two and three numbers, and corners with a slash and nothing after
  // it. The mesh's coordinates are not compared here, but the corners must give the right points.
  c.push_back({"corners with texture coordinates",
               punti + "vt 0 0\nvt 1 0\nvt 1 1 0\nvt 0.5\n"
                       "f 1/1 4/2 3/3 2/4\nf 1/4/ 2/2 5/-1\n",
               piramide()});
  // The first comment ends in a backslash, which must not join the next line to it, or point 0
  // would vanish into the comment. The backslashes outside comments do join their lines: v 1 with
  // 0 0, and the first face with its last two corners.
  c.push_back(
      {"comments anywhere, joined lines, blanks, CRLF, a byte-order mark",
       "\xEF\xBB\xBF# a pyramid \\\r\nv 0 0 0 # the first\r\nv 1 \\\r\n 0 0\r\n"
       "\tv  1 1 0\r\nv 0 1 0\nv 0.5 0.5 1\n\n#\nf 1 4 \\\n 3 2\n"
       "f 1 2 5 # the side\n",
       piramide()});
  c.push_back({"objects, groups, smoothing groups and other statements",
               "o piramide\ng base lati\ns 1\nvp 0.5 0.5\ncstype bezier\n" +
                   punti + "s off\nusemtl\n" + FACCE_OBJ + "end\n",
               piramide()});
  // The w is read and passed over, not divided by: with 0.5 or 2 behind them the points keep their
  // places. In this it differs from 4OFF.
  c.push_back({"points with w", punti_obj_con({"1", "0.5", "2"}) + FACCE_OBJ,
               piramide()});
  {
    // The points' own colours, blended across the faces as they are drawn.
    Attesa a = piramide();
    a.colori_punti = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    c.push_back(
        {"point colours 0-1: each point keeps its own",
         punti_obj_con({"1 0 0", "1 0 0", "1 0 0", "1 0 0", "0 0 1.0"}) +
             FACCE_OBJ,
         a});
    // Seven numbers, the last an alpha that changes nothing, even where it is 0.
    c.push_back({"point colours with alpha",
                 punti_obj_con({"1 0 0 1", "1 0 0 0.5", "1 0 0 0", "1 0 0 1",
                                "0 0 1 1"}) +
                     FACCE_OBJ,
                 a});
    // Four points on the scale of 255 and a fifth, 0 0 1, that is full blue on its own scale of 1.
    // Taken on the scale of the others it would be 1/255.
    const std::string p =
        punti_obj_con({"255 0 0", "255 0 0", "255 0 0", "255 0 0", "0 0 1"});
    // The start of the last point's line, where the text is cut to put a new object before it.
    const std::size_t quinto = p.rfind("v ");
    c.push_back(
        {"point colours 0-255 in one object, 0-1 in the next",
         "o a\n" + p.substr(0, quinto) + "o b\n" + p.substr(quinto) + FACCE_OBJ,
         a});
  }
  c.push_back(
      {"colours on some points only colour nothing",
       punti_obj_con({"1 0 0", "1 0 0", "", "1 0 0", "0 0 1"}) + FACCE_OBJ,
       piramide()});
  {
    // The four are the p statement, the l statement, the face of 2 corners and the face of 1. Each
    // statement counts once, however many points it names.
    Attesa a = piramide();
    a.scartate = 4;
    c.push_back({"points, lines, and faces of 1 and 2 corners are left out",
                 punti + "p 1 2\nl 1 2 3\nf 1 2\nf 3\n" + FACCE_OBJ, a});
  }
  {
    // The side comes second and names points 0 and 1 with another normal than the base did, so
    // copies of them are added at the end as 5 and 6. Point 4 is first named with the side's
    // normal and needs no copy.
    const auto &p = PIRAMIDE;
    const Punto base = {0, 0, -1}, lato = {0, -1, 0.5};
    Attesa a;
    a.punti = {p[0], p[1], p[2], p[3], p[4], p[0], p[1]};
    a.facce = {{0, 3, 2, 1}, {5, 6, 4}};
    a.normali = {base, base, base, base, lato, lato, lato};
    c.push_back({"a point named with two normals is two points",
                 punti + "vn 0 0 -1\nvn 0 -1 0.5\n"
                         "f 1//1 4//1 3//1 2//1\nf 1//2 2//2 5//2\n",
                 a});
    c.push_back(
        {"normals with texture coordinates, named before they are "
         "written",
         punti + "vt 0 0\nf 1/1/1 4/1/1 3/1/1 2/1/1\n"
                 "f 1/1/2 2/1/2 5/1/2\nvn 0 0 -1\nvn 0 -1 0.5\n",
         a});
    // The normal of NaN becomes zeros, which stand for no normal. Points 0 and 1 are still
    // doubled, since the two faces name different normals there.
    a.normali[0] = a.normali[1] = a.normali[2] = a.normali[3] = {0, 0, 0};
    c.push_back({"a broken normal is none",
                 punti + "vn nan nan nan\nvn 0 -1 0.5\n"
                         "f 1//1 4//1 3//1 2//1\nf 1//2 2//2 5//2\n",
                 a});
    // Corners that name no normal do not call for a copy of their point, so the mesh is back to
    // five points. The one corner that names a normal gives it to point 4, and the rest have
    // zeros.
    a.punti.resize(5);
    a.facce[1] = {0, 1, 4};
    a.normali = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, lato};
    c.push_back({"a corner without its normal takes the point's",
                 punti + "vn 0 -1 0.5\nf 1 4 3 2\nf 1 2 5//1\n", a});
  }
  return c;
}

TEST(LetturaObj, OgniVarianteDelFormatoDaLaSuaMaglia) {
  for (const CasoObj &c : casi_obj())
    confronta(leggi(c.testo, "obj"), c.attesa, c.nome);
}

// The faces' colours from the material libraries an OBJ names, read from
// the folder beside it as the program reads them.
TEST(LetturaObj, IMaterialiColoranoLeFacceCheLiUsano) {
  // The process number in the name keeps runs at the same time out of each other's folder.
  const fs::path cartella =
      fs::temp_directory_path() /
      ("curvalia_materiali_" + std::to_string(::getpid()));
  fs::create_directories(cartella / "sotto");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // it is read. It holds names with a blank in them, a Kd of a single number, a material with no
  // Kd, and a Kd that is no RGB.
  std::ofstream(cartella / "materiali.mtl")
      << "# colours\nnewmtl rosso\nKd 1 0 0\nnewmtl grigio\nKa 1 1 1\n"
         "Kd 0.5\nnewmtl senza colore\nNs 10\nnewmtl due volte\nKd 0 1 0\n"
         "newmtl spettrale\nKd spectral rosso.rfl\n";
  // Defines one of the names a second time, with another colour, and has CR LF line ends, which
  // must not become part of a name.
  std::ofstream(cartella / "sotto" / "altri.mtl")
      << "newmtl due volte\r\nKd 0 0 1\r\nnewmtl blu\r\nKd 0 0 1\r\n";
  // O_PATH gives a descriptor that can be used to open files beneath the folder but not to read
  // it, which is all the reader is handed it for.
  const int fd = open(cartella.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string p = PUNTI_OBJ;
  const std::string materiali = "mtllib materiali.mtl\n";
  const Colore GRIGIO = {0.5f, 0.5f, 0.5f};
  // colori is what the two faces must have, in order; an empty list means that the mesh has no
  // colours at all.
  struct Caso {
    const char *nome;
    std::string testo;
    std::vector<Colore> colori;
  } casi[] = {
      {"one material colours its faces",
       materiali + p + "usemtl rosso\n" + FACCE_OBJ,
       {ROSSO, ROSSO}},
      {"faces before the first usemtl take no material",
       materiali + p + "f 1 4 3 2\nusemtl rosso\nf 1 2 5\n",
       {SENZA, ROSSO}},
      {"Kd of one number is a grey",
       materiali + p + "usemtl grigio\n" + FACCE_OBJ,
       {GRIGIO, GRIGIO}},
      {"a material without Kd, or not in the library, colours nothing",
       materiali + p + "usemtl senza colore\nf 1 4 3 2\nusemtl nessuno\n" +
           "f 1 2 5\n",
       {}},
      {"a Kd that is no RGB colours nothing",
       materiali + p + "usemtl spettrale\n" + FACCE_OBJ,
       {}},
      {"a material defined again takes the later colour",
       materiali + "mtllib ./sotto/altri.mtl\n" + p + "usemtl due volte\n" +
           FACCE_OBJ,
       {BLU, BLU}},
      {"several libraries on one line",
       "mtllib materiali.mtl sotto/altri.mtl\n" + p +
           "usemtl rosso\nf 1 4 3 2\nusemtl blu\nf 1 2 5\n",
       {ROSSO, BLU}},
      {"the library named after the faces",
       p + "usemtl rosso\n" + FACCE_OBJ + materiali,
       {ROSSO, ROSSO}},
      {"a library not there colours nothing",
       "mtllib manca.mtl\n" + p + "usemtl rosso\n" + FACCE_OBJ,
       {}},
  };
  // The mesh is the bare pyramid but for the colours: a material must not change the points or the
  // order of the faces.
  for (const Caso &c : casi) {
    Attesa a = piramide();
    a.colori = c.colori;
    confronta(leggi(c.testo, "obj", fd), a, c.nome);
  }
  {
    // When all points have colours the faces' materials are not used: the mesh must have the
    // points' colours and no faces' array.
    Attesa a = piramide();
    a.colori_punti = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    confronta(
        leggi(materiali +
                  punti_obj_con({"1 0 0", "1 0 0", "1 0 0", "1 0 0", "0 0 1"}) +
                  "usemtl grigio\n" + FACCE_OBJ,
              "obj", fd),
        a, "point colours win over materials");
  }
  close(fd);
  fs::remove_all(cartella);
}

// Calls the OBJ reader directly to set the number of threads. in_blocchi, where given, is told
// whether the blocks made the mesh or the file was read again in one.
Letta leggi_obj_con(const std::string &byte, unsigned fili, int cartella,
                    bool *in_blocchi = nullptr) {
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  Letta r;
  try {
    r.m = lettore::leggi_obj(
        reinterpret_cast<const unsigned char *>(byte.data()), byte.size(),
        cartella, avanzamento, fili, in_blocchi);
    r.letta = true;
  } catch (const lettore::ErroreFile &e) {
    r.errore = e.what();
  }
  return r;
}

// A sphere's rings as an OBJ file, each ring's points, normals and faces
// one after another, so that faces name what blocks before them read:
// every form of corner, negative indices, a point named with a second
// normal now and then, objects and groups, materials from a library,
// points and lines, joined lines, comments, a byte-order mark; with
// colours, every point has one, on the scale of its object.
std::string sfera_obj(int paralleli, int meridiani, bool colori,
                      bool tessuta = false) {
  // The lone texture coordinate here is the one that corners of the forms v/1/n and v/-1 name when
  // tessuta is false.
  std::string s = "\xEF\xBB\xBF# a sphere\nmtllib materiali.mtl\nvt 0 0\n";
  char riga[160];
  // Counts the quadrilaterals written. The remainders of this number choose the material, the form
  // of each corner and the extra statements, so that all the mixtures come round without any
  // random numbers.
  int facce = 0;
  const char *const MATERIALI[] = {"rosso", "blu", "nessuno"};
  for (int i = 0; i <= paralleli; ++i) {
    if (i % 7 == 0) s += "o strato " + std::to_string(i) + "\n";
    if (i % 5 == 0) s += "g gruppo\n";
    for (int j = 0; j < meridiani; ++j) {
      const double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
      const double x = std::sin(t) * std::cos(f), y = std::sin(t) * std::sin(f),
                   z = std::cos(t);
      // Each thirteenth point is broken by a backslash after its x, so a cut between blocks at a
      // plain newline could fall inside a statement.
      std::snprintf(riga, sizeof riga, "v %.9g %s%.9g %.9g", x,
                    j % 13 == 0 ? "\\\n " : "", y, z);
      s += riga;
      // Each object's colours on a scale of its own, 0 to 255 or 0 to 1.
      if (colori && i / 7 % 2 == 0) {
        // The constant 128 keeps the object's greatest value above 1 whatever the other two are,
        // so its scale is 255 beyond doubt. The objects in the other branch stay at 1 or below,
        // given the 60 and 80 of the callers.
        std::snprintf(riga, sizeof riga, " %d %d %d", (i * 7) % 256,
                      (j * 3) % 256, 128);
        s += riga;
      } else if (colori) {
        std::snprintf(riga, sizeof riga, " %.3f %.3f 0.5", i / 60.0, j / 80.0);
        s += riga;
      }
      // Begins with the newline that ends the point's line, held back until here so that a colour
      // could follow the place.
      std::snprintf(riga, sizeof riga, "\nvn %.6g %.6g %.6g\n", x, y, z);
      s += riga;
      if (tessuta) {
        std::snprintf(riga, sizeof riga, "vt %.4g %.4g\n",
                      double(j) / meridiani, double(i) / paralleli);
        s += riga;
      }
    }
    // The first ring has no ring before it to be joined to.
    if (i == 0) continue;
    // The points and normals of rings i - 1 and i, counted from 1.
    auto punto = [&](int a, int j) {
      // Rings follow one another in the file and indices start at 1. With 80 points to a ring,
      // punto(1, 79) is 160 and punto(1, 80) goes round to 81.
      return a * meridiani + j % meridiani + 1;
    };
    // The points, and the normals, written up to here. An index counted back is v - letti - 1: at
    // ring 1 of 80 points letti is 160, so the last point is -1 and point 81 is -80.
    const int letti = (i + 1) * meridiani;
    for (int j = 0; j < meridiani; ++j) {
      // The material changes each 50 faces. Without tessuta one in three is nessuno, which the
      // library does not define, so some faces have no colour between others that do.
      if (facce % 50 == 0)
        s += std::string("usemtl ") +
             (tessuta ? "tela" : MATERIALI[facce / 50 % 3]) + "\n";
      const int q[4] = {punto(i - 1, j), punto(i, j), punto(i, j + 1),
                        punto(i - 1, j + 1)};
      s += "f";
      for (int k = 0; k < 4; ++k) {
        // On each seventeenth face the second corner takes the next point's normal, which gives
        // its point a second one. For the last face of a ring that normal is not yet written, but
        // there facce + 1 is a multiple of 80 and the switch picks the form with no normal. A
        // number of meridians that is not a multiple of 5 would lose this.
        const int v = q[k], n = facce % 17 == 0 && k == 1 ? v + 1 : v;
        // Each point has its texture coordinates, named forwards or back.
        if (tessuta) {
          if ((facce + k) % 2)
            std::snprintf(riga, sizeof riga, " %d/%d", v, v);
          else
            std::snprintf(riga, sizeof riga, " %d/%d/%d", v - letti - 1,
                          v - letti - 1, v - letti - 1);
          s += riga;
          continue;
        }
        // The five forms in turn: the point alone, with a normal, with both, with a normal counted
        // back, and counted back with a texture coordinate.
        switch ((facce + k) % 5) {
          case 0:
            std::snprintf(riga, sizeof riga, " %d", v);
            break;
          case 1:
            std::snprintf(riga, sizeof riga, " %d//%d", v, n);
            break;
          case 2:
            std::snprintf(riga, sizeof riga, " %d/1/%d", v, n);
            break;
          case 3:
            std::snprintf(riga, sizeof riga, " %d//%d", v - letti - 1,
                          n - letti - 1);
            break;
          default:
            std::snprintf(riga, sizeof riga, " %d/-1", v - letti - 1);
        }
        s += riga;
      }
      s += facce % 11 == 0 ? " # a quad\n" : "\n";
      // Now and then a line, and two lines below a face of 2 corners, both of which are left out
      // of the faces and counted. The counts must add up across blocks.
      if (facce % 23 == 0)
        s += "l " + std::to_string(q[0]) + " " + std::to_string(q[1]) + "\n";
      if (facce % 29 == 0)
        s += "f " + std::to_string(q[0]) + " " + std::to_string(q[2]) + "\n";
      ++facce;
    }
  }
  return s;
}

// An OBJ read in blocks, each on a thread of its own, gives what it
// gives read in one, whatever the number of blocks, and where it goes
// wrong the same words.
TEST(LetturaObj, AUnoOAPiuFiliLaMagliaEIlFlussoSonoGliStessi) {
  const fs::path cartella = fs::temp_directory_path() /
                            ("curvalia_obj_fili_" + std::to_string(::getpid()));
  fs::create_directories(cartella);
  // Two plain colours and a material whose colour comes from an image. nessuno, the third name in
  // the sphere, is missing on purpose of the case.
  std::ofstream(cartella / "materiali.mtl")
      << "newmtl rosso\nKd 1 0 0\nnewmtl blu\nKd 0 0 1\n"
         "newmtl tela\nmap_Kd quadri.png\n";
  const unsigned char quadri[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                  0,   0, 255, 255, 255, 255, 255, 255};
  // The image is 2 by 2 with 4 channels, so a row takes 2 * 4 = 8 bytes.
  ASSERT_TRUE(stbi_write_png((cartella / "quadri.png").c_str(), 2, 2, 4, quadri,
                             2 * 4));
  const int fd = open(cartella.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string sfera = sfera_obj(60, 80, false);
  std::string guasta = sfera;
  // Looks for a face after three quarters of the file; the character 3 places on, after the
  // newline, the f and the blank, is the first of its first corner.
  guasta.replace(guasta.find("\nf ", guasta.size() * 3 / 4) + 3, 1, "x");
  // Whether the blocks make the mesh, or the file is read again in one.
  const struct {
    const char *nome;
    std::string testo;
    // True where the blocks are expected to suffice. The two false cases are a face that names
    // points read after it and a faulty corner.
    bool in_blocchi;
  } casi[] = {
      {"normals, materials, groups", sfera, true},
      {"every point with a colour", sfera_obj(60, 80, true), true},
      {"an image laid on it", sfera_obj(60, 80, false, true), true},
      {"a face that names points read after it", "f 1 2 3\n" + sfera, false},
      {"a misspelt corner late in the file", guasta, false},
      {"a face left out names its point's normal",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 1 0 0\nf 1//2\n"
       "f 1//1 2//1 3//1\nf 2//2 3 1\n",
       true},
      {"no faces, only points and lines",
       "v 0 0 0\nv 1 0 0\nl 1 2\n" + std::string(1 << 16, '\n') + "p 1\n",
       true},
  };
  for (const auto &c : casi) {
    const Letta uno = leggi_obj_con(c.testo, 1, fd);
    for (unsigned fili : {2u, 3u, 7u}) {
      const std::string nome =
          std::string(c.nome) + ", " + std::to_string(fili) + " threads";
      // Starts as the opposite of what is expected, so a reader that never sets it fails too.
      bool in_blocchi = !c.in_blocchi;
      const Letta piu = leggi_obj_con(c.testo, fili, fd, &in_blocchi);
      EXPECT_EQ(in_blocchi, c.in_blocchi) << nome;
      // Both ways of reading must refuse the file with the same words, and there is then no mesh
      // to compare.
      if (!uno.letta) {
        EXPECT_FALSE(piu.letta) << nome;
        EXPECT_EQ(piu.errore, uno.errore) << nome;
        continue;
      }
      stessa_maglia(uno, piu, nome);
    }
    std::printf("%-45s %s\n", c.nome,
                uno.letta ? (std::to_string(uno.m.nfacce()) + " faces, " +
                             std::to_string(uno.m.npunti()) + " points, " +
                             std::to_string(uno.m.uv.size()) + " uv")
                                .c_str()
                          : uno.errore.c_str());
  }
  close(fd);
  fs::remove_all(cartella);
}

// ---- OFF and ASCII PLY read in blocks of lines on threads.

// A sphere of rings: quadrilaterals between them, triangles at the poles,
// a pentagon, and now and then a face of 2 corners, which is left out.
struct SferaAFacce {
  std::vector<Punto> punti;
  std::vector<std::vector<int>> facce;
};

// Points go pole, rings, pole: with 40 and 60 there are 1 + 39 * 60 + 1 = 2342. The faces are made
// column by column, so neighbours in the file name points that are far apart.
SferaAFacce sfera_a_facce(int paralleli, int meridiani) {
  SferaAFacce s;
  s.punti.push_back({0, 0, 1});
  for (int i = 1; i < paralleli; ++i)
    for (int j = 0; j < meridiani; ++j) {
      const double t = M_PI * i / paralleli, f = 2 * M_PI * j / meridiani;
      s.punti.push_back(
          {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)});
    }
  const int sud = int(s.punti.size());
  s.punti.push_back({0, 0, -1});
  // Rings count from 1 and the north pole is point 0, so p(1, 0) is 1 and p(2, 0) is 61 with 60
  // points to a ring. j wraps round.
  auto p = [&](int i, int j) {
    return 1 + (i - 1) * meridiani + j % meridiani;
  };
  for (int j = 0; j < meridiani; ++j) {
    s.facce.push_back({0, p(1, j), p(1, j + 1)});
    for (int i = 1; i + 1 < paralleli; ++i) {
      // One pentagon, halfway down the first column. It is the quadrilateral with its last corner
      // named twice, so its shape is unchanged.
      if (j == 0 && i == paralleli / 2)
        s.facce.push_back(
            {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), p(i, j + 1)});
      else
        s.facce.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)});
      // Looks at the number of faces so far; the addition itself moves that number on, so the
      // condition holds once for each fifty.
      if (s.facce.size() % 50 == 0) s.facce.push_back({p(i, j), p(i + 1, j)});
    }
    s.facce.push_back({sud, p(paralleli - 1, j + 1), p(paralleli - 1, j)});
  }
  return s;
}

// Records one to a line, between blank lines and, with commenti, comment
// lines and comments after records; some lines end in blanks, some in
// CR LF.
std::string righe_di(const std::vector<std::string> &record, bool commenti) {
  // The periods 97, 89, 13, 11 and 7 have no common factor, so the oddities drift against each
  // other and sooner or later meet on one record. Comments are left out for PLY, whose data has
  // none.
  std::string s;
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (k % 97 == 5) s += "\n \t\n";
    if (commenti && k % 89 == 3) s += "# a line of comment\n";
    s += record[k];
    if (k % 11 == 0) s += " \t";
    if (commenti && k % 13 == 0) s += " # after a record";
    s += k % 7 == 0 ? "\r\n" : "\n";
  }
  return s;
}

// formato must be a conversion for a double, as each value is passed as one. The numbers are
// joined by single blanks with none at either end.
std::string numeri(std::initializer_list<double> v, const char *formato) {
  std::string s;
  char n[32];
  for (double x : v) {
    std::snprintf(n, sizeof n, formato, x);
    s += (s.empty() ? "" : " ") + std::string(n);
  }
  return s;
}

// The sphere as OFF text. With normali its points' normals, one of them
// infinite; with colori its points' colours, on the scale of 0 to 255 or
// of 0 to 1 from point to point, and the faces' own from two thirds of
// them on (RGB, RGBA, an index into a colour map, or none), those before
// with none.
std::string sfera_off(const SferaAFacce &s, bool normali, bool colori) {
  // A record to each point and then to each face, which righe_di turns into lines. After the place
  // come the normal and then the colour, the order that the CNOFF keyword asks for.
  std::vector<std::string> r;
  for (std::size_t i = 0; i < s.punti.size(); ++i) {
    const Punto &p = s.punti[i];
    std::string q = numeri({p[0], p[1], p[2]}, "%.9g");
    if (normali)
      q += " " + (i == 7 ? std::string("inf 0 0")
                         : numeri({p[0], p[1], p[2]}, "%.6g"));
    // Three notations by turns: RGB up to 255, decimals up to 1, and RGBA up to 255. The scale
    // therefore changes from point to point within each block.
    if (colori && i % 3 == 0)
      q += " " + numeri({double(i % 256), 128, 255}, "%.0f");
    else if (colori && i % 3 == 1)
      q += " " + numeri({i % 10 / 10.0, 0.5, 1}, "%.2f");
    else if (colori)
      q += " " + numeri({0, double(i % 200), 7, 255}, "%.0f");
    r.push_back(q);
  }
  for (std::size_t f = 0; f < s.facce.size(); ++f) {
    std::string q = std::to_string(s.facce[f].size());
    for (int v : s.facce[f]) q += " " + std::to_string(v);
    // From two thirds on, the four endings come in turn: RGB, RGBA, an index and nothing. The
    // blocks before hold no coloured face, so the faces they read must be marked once the blocks
    // are joined.
    if (colori && f > s.facce.size() * 2 / 3) {
      const char *colore[] = {" 255 0 0", " 0.25 0.5 0.75 1", " 7", ""};
      q += colore[f % 4];
    }
    r.push_back(q);
  }
  const std::string chiave =
      std::string(colori ? "C" : "") + (normali ? "N" : "") + "OFF";
  return "# a sphere\n" + chiave + "\n# its counts\n" +
         std::to_string(s.punti.size()) + " " + std::to_string(s.facce.size()) +
         " 0\n" + righe_di(r, true);
}

// The sphere as ASCII PLY: normals and colours at its points, colours of
// its faces, and elements to pass over before, between and after them,
// one with no properties, which takes no lines; with facce_prima, the
// faces before the points.
std::string sfera_ply(const SferaAFacce &s, bool facce_prima) {
  // Points and faces are made apart so that either can go first; the header's two parts are put in
  // the same order as the data.
  std::vector<std::string> punti, facce;
  for (std::size_t i = 0; i < s.punti.size(); ++i) {
    const Punto &p = s.punti[i];
    punti.push_back(numeri({p[0], p[1], p[2]}, "%.9g") + " " +
                    numeri({p[0], p[1], p[2]}, "%.6g") + " " +
                    numeri({double(i % 256), 128, 7}, "%.0f"));
  }
  for (std::size_t f = 0; f < s.facce.size(); ++f) {
    std::string q = std::to_string(s.facce[f].size());
    for (int v : s.facce[f]) q += " " + std::to_string(v);
    facce.push_back(q + " " + numeri({double(f % 256), 0, 255}, "%.0f"));
  }
  const std::string testata_punti =
      "element vertex " + std::to_string(s.punti.size()) +
      "\nproperty float x\nproperty float y\nproperty float z\n"
      "property float nx\nproperty float ny\nproperty float nz\n"
      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
      "element nothing 4\n";
  const std::string testata_facce =
      "element face " + std::to_string(s.facce.size()) +
      "\nproperty list uchar int vertex_indices\n"
      "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  // The three items of material, each a value and a list: the first list has 2 items, the second
  // none and the third 3.
  std::vector<std::string> r = {"0.5 2 1 2", "0.25 0", "1 3 4 5 6"};
  const auto &primi = facce_prima ? facce : punti;
  const auto &poi = facce_prima ? punti : facce;
  r.insert(r.end(), primi.begin(), primi.end());
  r.insert(r.end(), poi.begin(), poi.end());
  // The five items of edge, which follow both points and faces, so that the reader has something
  // to pass over after the last face.
  for (int k = 0; k < 5; ++k) r.push_back(numeri({double(k), k + 1.0}, "%.0f"));
  return "ply\nformat ascii 1.0\ncomment a sphere\n"
         "element material 3\nproperty float shine\n"
         "property list uchar int bar\n" +
         (facce_prima ? testata_facce + testata_punti
                      : testata_punti + testata_facce) +
         "element edge 5\nproperty int vertex1\nproperty int vertex2\n"
         "end_header\n" +
         righe_di(r, false);
}

// The text with the first piece da after dopo replaced by a.
std::string con(std::string testo, std::size_t dopo, const std::string &da,
                const std::string &a) {
  // If the piece is not there, the test is marked as failed and replace throws std::out_of_range,
  // which ends it. A change to the sphere's text that removes a piece is thus noticed rather than
  // testing an unaltered file.
  const std::size_t i = testo.find(da, dopo);
  EXPECT_NE(i, std::string::npos) << da;
  return testo.replace(i, da.size(), a);
}

Letta leggi_testo_con(lettore::Formato formato, const std::string &byte,
                      unsigned fili, bool *in_blocchi) {
  // Any format but OFF goes to the PLY reader, so the callers pass just these two.
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  const auto *d = reinterpret_cast<const unsigned char *>(byte.data());
  Letta r;
  try {
    r.m =
        formato == lettore::FORMATO_OFF
            ? lettore::leggi_off(d, byte.size(), avanzamento, fili, in_blocchi)
            : lettore::leggi_ply(d, byte.size(), avanzamento, fili, in_blocchi);
    r.letta = true;
  } catch (const lettore::ErroreFile &e) {
    r.errore = e.what();
  }
  return r;
}

// As for OBJ: the file, and whether its blocks are enough to make the mesh.
struct CasoABlocchi {
  const char *nome;
  lettore::Formato formato;
  std::string testo;
  bool in_blocchi;  // or read again in one
};

// An OFF or ASCII PLY file read in blocks of lines, each on a thread of
// its own, gives what it gives read in one, whatever the number of
// blocks, and where it goes wrong the same words, which name the same
// line; a file whose records do not each have a line of their own is read
// in one.
TEST(LetturaOffEPly, AUnoOAPiuFiliLaMagliaEIlFlussoSonoGliStessi) {
  const SferaAFacce s = sfera_a_facce(40, 60);
  const std::string off = sfera_off(s, false, false),
                    coff = sfera_off(s, false, true),
                    cnoff = sfera_off(s, true, true), ply = sfera_ply(s, false);
  // Four fifths of the way in, among the faces. A quarter of it, a fifth of the file, is among the
  // points.
  const std::size_t tardi = off.size() * 4 / 5;
  const lettore::Formato OFF = lettore::FORMATO_OFF, PLY = lettore::FORMATO_PLY;
  // Where a case is false, lines and records do not match, or there is a fault. In the second of
  // the split points a line is broken and two others are joined soon after, so the number of lines
  // comes out right again: counting them would not be enough to tell. The faults lie late in the
  // file, to show that their line is counted from the start.
  const CasoABlocchi casi[] = {
      {"OFF: comments, blank lines, polygons", OFF, off, true},
      {"COFF: point colours, face colours late", OFF, coff, true},
      {"CNOFF: normals and colours", OFF, cnoff, true},
      {"OFF: a point's place split over two lines", OFF,
       con(off, tardi / 4, " 0.", "\n0."), false},
      {"OFF: a point split over two lines, two points on one a little after",
       OFF,
       con(con(off, tardi / 4, " 0.", "\n0."), tardi / 4 + 300, "\n0.", " 0."),
       false},
      {"OFF: two points on one line", OFF, con(off, tardi / 4, "\n0.", " 0."),
       false},
      {"OFF: a face split over two lines", OFF,
       con(off, tardi, "\n4 ", "\n4\n"), false},
      {"OFF: the first point on the line of the counts", OFF,
       con(off, 0, " 0\n", " 0 "), false},
      {"OFF: a face late in the file names a point it lacks", OFF,
       con(off, tardi, "\n4 ", "\n4 99999 "), false},
      {"OFF: a misspelt number late in the file", OFF,
       con(off, tardi, "\n4 ", "\n4 x"), false},
      {"COFF: a colour of 2 numbers late in the file", OFF,
       con(coff, coff.size() * 9 / 10, " 255 0 0", " 255 0"), false},
      {"OFF: words after the last face", OFF, off + "3 0 1 2\n", false},
      {"OFF: the file ends before its last face", OFF,
       off.substr(0, off.rfind("\n4 ")), false},
      {"PLY: normals, colours, polygons, elements passed over", PLY, ply, true},
      {"PLY: faces before the points", PLY, sfera_ply(s, true), true},
      {"OFF: no faces", OFF, sfera_off({s.punti, {}}, false, false), true},
      {"PLY: an item split over two lines", PLY,
       con(ply, ply.size() / 2, "\n4 ", "\n4\n"), false},
      {"PLY: a face late in the file names a point it lacks", PLY,
       con(ply, ply.size() * 4 / 5, "\n4 ", "\n4 99999 "), false},
      {"PLY: a colour beyond its type late in the file", PLY,
       con(ply, ply.size() * 4 / 5, " 0 255\n", " 0 256\n"), false},
      {"PLY: the file ends in its last item", PLY,
       ply.substr(0, ply.rfind("4 5") + 1), false},
  };
  for (const auto &c : casi) {
    // Begins as true because with one thread the reader must set it to false.
    bool in_blocchi = true;
    const Letta uno = leggi_testo_con(c.formato, c.testo, 1, &in_blocchi);
    EXPECT_FALSE(in_blocchi) << c.nome;
    for (unsigned fili : {2u, 3u, 7u}) {
      const std::string nome =
          std::string(c.nome) + ", " + std::to_string(fili) + " threads";
      // Set to the opposite of the expected answer, so that leaving it alone is a failure.
      in_blocchi = !c.in_blocchi;
      const Letta piu = leggi_testo_con(c.formato, c.testo, fili, &in_blocchi);
      EXPECT_EQ(in_blocchi, c.in_blocchi) << nome;
      if (!uno.letta) {
        EXPECT_FALSE(piu.letta) << nome;
        EXPECT_EQ(piu.errore, uno.errore) << nome;
        continue;
      }
      stessa_maglia(uno, piu, nome);
    }
    std::printf("%-55s %s\n", c.nome,
                uno.letta ? (std::to_string(uno.m.nfacce()) + " faces, " +
                             std::to_string(uno.m.colori.size() / 3) +
                             " face colours, " +
                             std::to_string(uno.m.facce_mappa) + " mapped")
                                .c_str()
                          : uno.errore.c_str());
  }
}

// ---- Through the whole path to the stream the viewer decodes.

struct Flusso {
  // How the decoding ended, with the surface in s if it gave one and the reason in motivo. The
  // surface is held by pointer, so returning a Flusso moves it without copying.
  flusso::Esito esito;
  std::unique_ptr<flusso::SuperficieLetta> s =
      std::make_unique<flusso::SuperficieLetta>();
  std::string motivo;
};

// The whole way and back: leggi_memoria turns the file into the stream, handed over piece by piece
// and gathered in d, and the decoder reads it into the surface. What a test sees is therefore what
// survives the wire.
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
  // The red face is looked for and counted instead of being fetched by number, so the test does
  // not depend on the order of the faces in the stream.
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

// The reading stage's progress, as the records on the wire say it: from 0,
// rising, within 100, and near the end by the end. A strip of triangles
// big enough for some dozens of looks at the place.
TEST(LetturaFormati, LaLetturaDiceLaSuaPercentualeMentreAvanza) {
  // The points zigzag between y = 0 and y = 1, and each three in a row make a triangle: 399998
  // faces that share their edges.
  constexpr int PUNTI = 400000;
  std::string off = "OFF\n" + std::to_string(PUNTI) + " " +
                    std::to_string(PUNTI - 2) + " 0\n";
  for (int i = 0; i < PUNTI; ++i)
    off += std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
  for (int i = 0; i + 2 < PUNTI; ++i)
    off += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
           std::to_string(i + 2) + "\n";
  std::vector<int> percenti;
  // Each call must bring one whole progress record: its length and kind are asserted before the
  // two bytes behind its header, the stage and the percentage, are read.
  const flusso::Uscita uscita = [&](const unsigned char *b, std::size_t n) {
    ASSERT_EQ(n, flusso::TESTATA_RECORD + flusso::DIMENSIONE_AVANZAMENTO);
    ASSERT_EQ(b[0], flusso::RECORD_AVANZAMENTO);
    EXPECT_EQ(b[flusso::TESTATA_RECORD], flusso::FASE_LETTURA);
    percenti.push_back(b[flusso::TESTATA_RECORD + 1]);
  };
  flusso::Avanzamento avanzamento(uscita);
  // Marked by the test, so the 0 expected first is this one and not the reader's.
  avanzamento.segna(flusso::FASE_LETTURA, 0);
  const auto *d = reinterpret_cast<const unsigned char *>(off.data());
  const Maglia m = lettore::leggi_proprio(lettore::FORMATO_OFF, d, off.size(),
                                          -1, avanzamento);
  EXPECT_EQ(m.nfacce(), std::size_t(PUNTI - 2));
  ASSERT_GE(percenti.size(), 20u);
  EXPECT_EQ(percenti.front(), 0);
  // Strictly greater: a percentage that has not changed must not be sent again.
  for (std::size_t i = 1; i < percenti.size(); ++i)
    EXPECT_GT(percenti[i], percenti[i - 1]) << "record " << i;
  EXPECT_LE(percenti.back(), 100);
  EXPECT_GE(percenti.back(), 90);
}

// ---- The choice of a reader.

TEST(LetturaFormati, IlContenutoScegliePrimaDellEstensione) {
  // off and p begin with their keywords and are known by them, whatever the extension says. nuda
  // begins with a count, which tells nothing, so its reader is the one the extension names, in
  // capitals or not.
  const std::string off =
      std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO;
  const std::string nuda =
      std::string("5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO;
  const std::string p = ply({vertici({}), facce()}, ASCII);
  struct Caso {
    // A reference to the strings above, which outlive the table.
    const std::string &byte;
    const char *estensione;
    lettore::Formato formato;
  } casi[] = {
      {off, "obj", lettore::FORMATO_OFF},
      {off, nullptr, lettore::FORMATO_OFF},
      {p, "off", lettore::FORMATO_PLY},
      {p, "stl", lettore::FORMATO_PLY},
      {nuda, "OFF", lettore::FORMATO_OFF},
      {nuda, "obj", lettore::FORMATO_OBJ},
      {nuda, "Stl", lettore::FORMATO_STL},
      {nuda, "3ds", lettore::FORMATO_ALTRO},
      {nuda, "ply", lettore::FORMATO_PLY},
  };
  for (const Caso &c : casi)
    EXPECT_EQ(lettore::formato_di(
                  reinterpret_cast<const unsigned char *>(c.byte.data()),
                  c.byte.size(), c.estensione),
              c.formato)
        << c.byte.substr(0, 8) << " ." << (c.estensione ? c.estensione : "");
  // The extension is what follows the last dot of the last part of the path, in its own capitals.
  // The dot of a folder such as b.c does not count, nor does one that begins the name.
  EXPECT_STREQ(lettore::estensione_di("a/b.c/nome.Off"), "Off");
  EXPECT_EQ(lettore::estensione_di("a/b.c/nome"), nullptr);
  EXPECT_EQ(lettore::estensione_di(".nascosto"), nullptr);
}

// The reader that does not load the library hands a file on to the one
// that does only where the file may be of the library's formats: never
// one of ours, and one of ours when in doubt only when its sibling,
// which reads every format, reads it as such.
TEST(LetturaFormati, AlLettoreDellaLibreriaVaSoloCioCheLaLibreriaLegge) {
  const std::string off =
      std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + FACCE_TESTO;
  // At least 128 KiB of comment, more than the 64 KiB that the next case is built around, so
  // whatever is behind it lies past the start of the file.
  std::string commenti;
  while (commenti.size() < (1 << 17)) commenti += "# a long comment\n";
  // A first word that the start read first cuts short, to OFF.
  std::string tagliata = "#";
  // One mark, 65531 blanks and a newline are 65533 bytes, so OFF fills the 64 KiB exactly and ICE
  // falls after them. Judged by that piece alone the file would be an OFF.
  tagliata += std::string((1 << 16) - 5, ' ') + "\nOFFICE\n";
  const struct {
    const char *nome;
    std::string byte;
    bool libreria;
  } casi[] = {
      {"x.3ds", "ply\n", false},
      {"x.PLY", "", false},
      {"x.Stl", "solid\n", false},
      {"x.obj", "v 0 0 0\n", false},
      {"x.3ds", "3DS bytes", true},
      {"x", "", true},
      {"x.gltf", "ply\nformat ascii 1.0\n" + commenti, false},
      {"x.dat", off, false},
      {"x.dat", off + commenti, false},
      {"x.dat", "OF", true},
      {"x.dat", commenti + off, true},
      {"x.dat", "OFFICE" + commenti, true},
      {"x.dat", tagliata, true},
  };
  const fs::path file = fs::temp_directory_path() /
                        ("curvalia_formato_" + std::to_string(::getpid()));
  for (const auto &c : casi) {
    // Opening the stream empties the file of the case before, and the temporary closes at the end
    // of the statement, so the descriptor below sees all the bytes.
    std::ofstream(file, std::ios::binary) << c.byte;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lettore::serve_la_libreria(fd, c.nome), c.libreria)
        << c.nome << ", " << c.byte.size()
        << " bytes: " << c.byte.substr(0, 12);
    close(fd);
  }
  fs::remove(file);
}

// ---- Broken files: one line each, saying what and where.

std::string off_con_facce(const std::string &facce) {
  return std::string("OFF\n5 2 0\n") + PUNTI_PIRAMIDE + facce;
}

TEST(LetturaFormati, OgniGuastoEUnaRigaCheDiceCosaEDove) {
  // The good file is 127 bytes and face 1 begins at 107. Cut to 117 bytes, it still has that
  // face's count of 3 but not the 12 bytes of its corners.
  Grande corto;
  corto.b = off_binario("OFF", false, 0);
  corto.b.resize(corto.b.size() - 10);
  // Takes off the last 4 bytes, the count of colour numbers of face 1, and writes 5 in their
  // place, at byte 123.
  Grande colore5;
  colore5.b = off_binario("OFF", false, 0);
  colore5.b.resize(colore5.b.size() - 4);
  colore5.i(5);
  const std::string ply_ok = ply({vertici({}), facce()}, PICCOLA);
  const std::string stl_ok = stl_binario(facet_piramide());
  const std::string stl_solid = stl_binario(facet_piramide(), "solid x");
  std::vector<Facet> stl_nan = facet_piramide();
  // The y of the last corner of facet 1. That facet starts at 84 + 50 = 134 and its corners at
  // 146, which is the byte the error names.
  stl_nan[1].angoli[2][1] = NAN;
  const std::string stl_testo_ok = stl_testo(facet_piramide());
  const std::string obj_ok = std::string(PUNTI_OBJ) + FACCE_OBJ;
  // A face that says it has 200 corners. After the cut of 197 ints, three are left, just as many
  // as a plausible triangle would have.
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
  const std::string ply_commentato =
      ply({infinito, facce()}, ASCII, "comment made by hand\n");
  // Counts of 2^62 and one less. Multiplied by a size of 4 bytes, 2^62 is 2^64, which wraps to 0
  // in 64 bits, so a bound that multiplies first would let it through. The binary file really
  // holds 3 points of 12 bytes and a face of 13.
  const std::string testa_2_62 =
      "element vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face ";
  const std::string coda_2_62 =
      "\nproperty list uchar int vertex_indices\nend_header\n";
  const std::string ply_2_62 = "ply\nformat binary_little_endian 1.0\n" +
                               testa_2_62 + "4611686018427387904" + coda_2_62 +
                               std::string(36 + 13, '\0');
  const std::string ply_2_62_ascii = "ply\nformat ascii 1.0\n" + testa_2_62 +
                                     "4611686018427387903" + coda_2_62 +
                                     "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  // errore is the whole message and not a part of it, so a change to a reader's wording or to how
  // it counts lines must be made here as well.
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
      // A line of no keyword is passed over: the fault is what follows.
      {"a PLY line that is no header line",
       "ply\nformat ascii 1.0\nCreated by "
       "hand\nend_header\n",
       "ply", "PLY, line 5: the header has no vertex element"},
      {"no PLY at the start", "plyx\n", "ply",
       "PLY, line 1: the file begins with \"plyx\", where a line \"ply\" is "
       "expected"},
      {"a PLY line after ply", "ply 1.0\nformat ascii 1.0\n", "ply",
       "PLY, line 1: the file begins with \"ply 1.0\", where a line \"ply\" "
       "is expected"},
      {"two byte-order marks before ply", "\xEF\xBB\xBF\xEF\xBB\xBFply\n",
       "ply",
       "PLY, line 1: the file begins with a byte-order mark then \"ply\", "
       "where a line \"ply\" is expected"},
      {"a second format line",
       "ply\nformat ascii 1.0\nformat ascii 1.0\nend_header\n", "ply",
       "PLY, line 3: a second format line"},
      {"a format line after an element",
       "ply\nelement vertex 0\nformat ascii 1.0\nend_header\n", "ply",
       "PLY, line 2: the header has no format line before \"element\""},
      {"a format of another version", "ply\nformat ascii 2.0 \nend_header\n",
       "ply",
       "PLY, line 2: the format's version is \"2.0\", where 1.0 is expected"},
      {"a format line without its version", "ply\nformat ascii\nend_header\n",
       "ply",
       "PLY, line 2: a format line must be \"format ENCODING 1.0\", its "
       "encoding ascii, binary_little_endian or binary_big_endian"},
      {"words after end_header", "ply\nformat ascii 1.0\nend_header x\n", "ply",
       "PLY, line 3: words after end_header on its line"},
      {"a PLY header cut short after a line of no keyword",
       "ply\nformat ascii 1.0\nCreated by hand\n", "ply",
       "PLY, line 4: the header has no end_header line"},
      {"an empty file", "", "ply", "unreadable: the file is empty"},
      // A whole line of comment is a line, counted as any other.
      {"a comment line before the fault",
       "OFF\n3 1 0\n0 0 0\n# the next point\n1 x 0\n0 1 0\n3 0 1 2\n", "off",
       "OFF, line 5: point 1: \"x\" is not a coordinate"},
      {"a comment line in a PLY header", ply_commentato, "ply",
       "PLY, line 15: vertex 4 has coordinates that are not finite (NaN, "
       "infinite, or beyond 1.8e308)"},
      // Counts near 2^62 meet the bound, not an allocation that fails.
      {"a face count near 2^62",
       "OFF\n3 4611686018427387904 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "off",
       "OFF, line 2: 3 points and 4611686018427387904 faces, more than the "
       "rest of the file holds"},
      {"a binary PLY face count near 2^62", ply_2_62, "ply",
       "PLY, line 7: the element face has 4611686018427387904 items, more "
       "than the rest of the file holds"},
      {"an ASCII PLY face count near 2^62", ply_2_62_ascii, "ply",
       "PLY, line 7: the element face has 4611686018427387903 items, more "
       "than the rest of the file holds"},
      // What is quoted of the file names every byte that is no text.
      {"NULs for a keyword", std::string(4, '\0'), "off",
       "OFF, line 1: the file begins with bytes 0x00 0x00 0x00 0x00, which "
       "is neither an OFF keyword nor a count"},
      {"a backslash and a letter of UTF-8 for a coordinate",
       "OFF\n3 1 0\n0 0 0\n1 \\\xc3\xa8 0\n0 1 0\n3 0 1 2\n", "off",
       "OFF, line 4: point 1: \"\\\" then bytes 0xc3 0xa8 is not a "
       "coordinate"},
      {"an escape sequence in a PLY format",
       "ply\nformat bin\x1b[2Jary 1.0\nend_header\n", "ply",
       "PLY, line 2: the format \"bin\" then byte 0x1b then \"[2Jary\" is "
       "none of ascii, binary_little_endian and binary_big_endian"},
      {"binary bytes for a keyword", "\x17\xf8$\xe2'\xfa\x14\xba\\\xa8\n",
       "off",
       "OFF, line 1: the file begins with bytes 0x17 0xf8 0x24 0xe2 0x27 "
       "0xfa 0x14 0xba ..., which is neither an OFF keyword nor a count"},
      {"a byte-order mark before a word for a count", "\xEF\xBB\xBFOFx\n",
       "off",
       "OFF, line 1: the file begins with \"OFx\", which is neither an OFF "
       "keyword nor a count"},
      {"a word longer than a quotation", "OFF\n" + std::string(30, 'x'), "off",
       "OFF, line 2: the count of points: \"xxxxxxxxxxxxxxxxxxxxxxxx\" ... is "
       "not a whole number"},
      {"a PLY element named in bytes",
       "ply\nformat ascii 1.0\nelement \xff\xfe 100\nproperty float x\n"
       "element vertex 0\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n",
       "ply",
       "PLY, line 3: the element bytes 0xff 0xfe has 100 items, more than the "
       "rest of the file holds"},
      {"a binary STL cut short", stl_ok.substr(0, stl_ok.size() - 10), "stl",
       "STL: neither ASCII (it does not begin with solid, in text) nor binary "
       "(its count of 3 facets takes 234 bytes, where the file has 224)"},
      {"a binary STL that begins with solid, cut short",
       stl_solid.substr(0, stl_solid.size() - 1), "stl",
       "STL: neither ASCII (it does not begin with solid, in text) nor binary "
       "(its count of 3 facets takes 234 bytes, where the file has 233)"},
      {"a file too short for STL", "soli", "stl",
       "STL: neither ASCII (it does not begin with solid) nor binary (4 "
       "bytes, where a binary file has 84 at least)"},
      {"a binary STL's coordinate that is not finite", stl_binario(stl_nan),
       "stl",
       "STL, byte 146: facet 1: coordinates are not finite (NaN or "
       "infinite)"},
      {"an ASCII STL's misspelt keyword",
       "solid\nfacet normal 0 0 1\nouter loop\nvertx 0 0 0\n", "stl",
       "STL, line 4: \"vertx\" where vertex or endloop is expected"},
      {"an ASCII STL's loop without its end",
       "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
       "vertex 0 1 0\nendfacet\n",
       "stl", "STL, line 7: \"endfacet\" where vertex or endloop is expected"},
      {"an ASCII STL's facet without its loop",
       "solid\nfacet normal 0 0 1\nvertex 0 0 0\n", "stl",
       "STL, line 3: \"vertex\" where outer loop is expected"},
      {"a word for an ASCII STL's coordinate",
       "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 x 0\n", "stl",
       "STL, line 4: facet 0: \"x\" is not a coordinate"},
      {"an ASCII STL's coordinate beyond a float",
       "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 1e39 0\n", "stl",
       "STL, line 4: facet 0: coordinates are not finite (NaN, infinite, or "
       "beyond 3.4e38)"},
      {"an ASCII STL cut in a facet",
       stl_testo_ok.substr(0, stl_testo_ok.find("endloop")), "stl",
       "STL, line 7: the end of the file where vertex or endloop is "
       "expected"},
      {"words after an ASCII STL's last solid", stl_testo_ok + "junk\n", "stl",
       "STL, line 24: \"junk\" where solid or the end of the file is "
       "expected"},
      {"an ASCII STL of no facets", "solid a\nendsolid a\n", "stl",
       "no faces: the file has none"},
      {"an OBJ face that names point 0", obj_ok + "f 1 2 0\n", "obj",
       "OBJ, line 8: face 3 names point 0, and they are numbered from 1"},
      {"an OBJ face that names a point past the last",
       "v 0 0 0\nf 1 2 3\nv 1 0 0\nf 1 2 9\nv 0 1 0\n", "obj",
       "OBJ, line 4: face 2 names point 9, and the file has 3 points"},
      {"an OBJ index counted back past the first",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", "obj",
       "OBJ, line 4: face 1 names point -4, and 3 come before it"},
      {"an OBJ face that names a normal past the last",
       obj_ok + "vn 0 0 1\nf 1//1 2//1 3//2\n", "obj",
       "OBJ, line 9: face 3 names normal 2, and the file has 1 normal"},
      {"an OBJ corner that is no index", obj_ok + "f 1 2 3/x\n", "obj",
       "OBJ, line 8: face 3: \"3/x\" is no corner (v, v/vt, v//vn or "
       "v/vt/vn)"},
      {"an OBJ point of 2 numbers", "v 0 0\n", "obj",
       "OBJ, line 1: point 1 has 2 numbers, where 3 (x y z), 4 (and w), 6 "
       "(and r g b) or 7 (and r g b a) are expected"},
      {"an OBJ point of 8 numbers", "v 0 0 0 1 1 1 1 1\n", "obj",
       "OBJ, line 1: point 1 has more than 7 numbers, where 3 (x y z), 4 (and "
       "w), 6 (and r g b) or 7 (and r g b a) are expected"},
      {"a word for an OBJ coordinate", "v 0 0 0\n\nv 0 zero 0\n", "obj",
       "OBJ, line 3: point 2: \"zero\" is not a number"},
      {"an OBJ coordinate that is not finite", "v 0 0 0\nv inf 0 0\n", "obj",
       "OBJ, line 2: point 2: coordinates are not finite (NaN, infinite, or "
       "beyond 1.8e308)"},
      {"an OBJ normal of 2 numbers", "vn 0 1\n", "obj",
       "OBJ, line 1: normal 1: the end of the line where a component is "
       "expected"},
      {"an OBJ line that names a point past the last",
       "v 0 0 0\nv 1 0 0\nl 1 2\nl 2 3\n", "obj",
       "OBJ, line 4: line 2 names point 3, and the file has 2 points"},
      {"an OBJ line point that is no index", "v 0 0 0\nv 1 0 0\nl 1 x\n", "obj",
       "OBJ, line 3: line 1: \"x\" is no point of a line (v or v/vt)"},
      {"an OBJ line point with a normal", "v 0 0 0\nv 1 0 0\nl 1//1 2\n", "obj",
       "OBJ, line 3: line 1: \"1//1\" is no point of a line (v or v/vt)"},
      {"an OBJ of no points and no faces", "vn 0 0 1\n# nothing more\n", "obj",
       "no faces: the file has none"},
  };
  // A file that is read after all fails twice: for being read, and because its error is then
  // empty.
  for (const Caso &c : casi) {
    const Letta r = leggi(c.byte, c.estensione);
    EXPECT_FALSE(r.letta) << c.nome;
    EXPECT_EQ(r.errore, c.errore) << c.nome;
  }
}

// ---- Files nobody here wrote, read by ours and by the library.

const std::string MODELLI = MODELLI_ASSIMP;

// A file that cannot be opened gives an empty string and no error.
std::string contenuto(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The files that the two read differently, and why. Where one reads a
// file and the other refuses it, the one that reads is wrong; where both
// read it, the faces differ only in their colours, by a rule of ours.
// Where both refuse a file the reasons differ, not the outcome:
// OFF/invalid.off, whose counts line lacks the edges; PLY/points.ply, a
// point cloud; PLY/pond.0.ply, a point cloud cut short by 69 bytes;
// PLY/issue623.ply, whose vertex element holds the faces' list;
// OBJ/box_UTF16BE.obj, in UTF-16, which neither reads; OBJ/point_cloud.obj,
// OBJ/testline.obj and OBJ/testpoints.obj, points and lines alone.
const char MATERIALE_ASSENTE[] =
    "its faces use a material that no library of it defines: ours leaves "
    "them without a colour, the library makes one up in its default grey";
// Keyed by the path beneath the models' folder. An entry is itself tested: the two readers must
// still disagree on that file, so one that no longer holds has to be taken out.
const std::map<std::string, const char *> DISACCORDI = {
    {"PLY/issue623.ply",
     "its header gives the vertex element the faces' list of corners and "
     "names no face element: the library reads its points alone, ours "
     "refuses the file naming the line where a count is expected"},
    {"OBJ/number_formats.obj",
     "its \"3.1+e2\" is no number: the library reads 3.1 and passes over "
     "the rest of the word, ours refuses the file naming the line"},
    {"OBJ/cube_usemtl.obj",
     "two of its faces use mtl3, which its library lacks: ours leaves them "
     "without a colour, the library gives them its default grey"},
    {"OBJ/box.obj", MATERIALE_ASSENTE},
    {"OBJ/box_longline.obj", MATERIALE_ASSENTE},
    {"OBJ/box_without_lineending.obj", MATERIALE_ASSENTE},
    {"OBJ/cube_mtllib_after_g.obj",
     "it names cube_mtllib_after_g.mat, which is not there: ours leaves its "
     "faces without a colour, the library makes up their material in its "
     "default grey"},
    {"OBJ/testmixed.obj", MATERIALE_ASSENTE},
    {"OBJ/empty_mat.obj",
     "its faces use a material of no name (\"usemtl \"): ours colours them "
     "by the Kd of the library's unnamed material, the library's path takes "
     "a material of no name for the library's own default"},
};

// A face as both readers are held to give it: its corners' places as
// floats, in order, and its colour where the mesh has colours.
struct FacciaConfrontata {
  // Three floats to a corner, so their number is also three times that of the corners. Held as
  // floats because the library's numbers are no more precise than that.
  std::vector<float> angoli;
  Colore colore = SENZA;
  // Orders by places first and then by colour, which is what sorting the faces of both meshes
  // needs. The order has no other meaning.
  bool operator<(const FacciaConfrontata &o) const {
    return std::tie(angoli, colore) < std::tie(o.angoli, o.colore);
  }
};

// Copies the places in place of the indices, since the two readers may number the points
// differently. With con_colori false the colours stay at the mark on both sides and compare equal.
std::vector<FacciaConfrontata> facce_di(const Maglia &m, bool con_colori) {
  std::vector<FacciaConfrontata> v(m.nfacce());
  for (std::size_t f = 0; f < m.nfacce(); ++f) {
    for (std::uint32_t k = 0; k < m.nangoli(f); ++k)
      for (int c = 0; c < 3; ++c)
        v[f].angoli.push_back(float(m.punto(m.faccia(f)[k])[c]));
    if (con_colori && !m.colori.empty())
      std::copy_n(&m.colori[3 * f], 3, v[f].colore.begin());
  }
  return v;
}

// The first face whose corners differ between a and b beyond single
// precision (Assimp's parser of numbers rounds to a float within a unit
// of the last place or two), or whose colours differ where both colour
// their faces, described; "" when none does.
std::string differenza_in_ordine(const std::vector<FacciaConfrontata> &a,
                                 const std::vector<FacciaConfrontata> &b) {
  // A different number of faces ends the matter, and the loop below relies on the two sizes being
  // equal.
  if (a.size() != b.size())
    return std::to_string(a.size()) + " faces against " +
           std::to_string(b.size());
  for (std::size_t f = 0; f < a.size(); ++f) {
    if (a[f].angoli.size() != b[f].angoli.size())
      return "face " + std::to_string(f) + ": corner counts differ";
    for (std::size_t k = 0; k < a[f].angoli.size(); ++k) {
      const double x = a[f].angoli[k], y = b[f].angoli[k];
      // The margin is 3e-7 up to 1 and in proportion beyond it: at 1000 it is 3e-4. Without the
      // lower limit of 1, places near zero would have almost none.
      if (std::fabs(x - y) > 3e-7 * std::max(1.0, std::fabs(x)))
        return "face " + std::to_string(f) + ", corner " +
               std::to_string(k / 3) + ": " + std::to_string(x) + " against " +
               std::to_string(y);
    }
    for (int c = 0; c < 3; ++c)
      if (std::fabs(a[f].colore[c] - b[f].colore[c]) > 1e-6)
        return "face " + std::to_string(f) + ": colour " +
               std::to_string(a[f].colore[c]) + " against " +
               std::to_string(b[f].colore[c]);
  }
  return "";
}

// A file without faces shows its segments, or else its points: the same
// places in any order, each once (the library may give a point to each
// segment that names it).
std::vector<std::vector<float>> sciolti_di(const Maglia &m) {
  std::vector<std::vector<float>> v;
  const auto punto = [&](std::uint32_t i) {
    return std::vector<float>(m.punto(i), m.punto(i) + 3);
  };
  for (std::size_t i = 0; i < m.segmenti.size(); i += 2) {
    // A segment is the same from either end, so the lesser end goes first in both meshes.
    std::vector<float> a = punto(m.segmenti[i]), b = punto(m.segmenti[i + 1]);
    if (b < a) std::swap(a, b);
    v.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
  }
  // Points are listed just for a mesh that has no segments; where it has some, they alone are
  // compared.
  for (std::size_t i = 0; i < m.npunti() && m.segmenti.empty(); ++i)
    v.push_back(punto(std::uint32_t(i)));
  // unique drops equal neighbours and nothing else, so the sort has to come first.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Both must show the same kind of thing, lines or points, and then the same number of them once
// repeats are gone. The sorted lists are compared place by place with the same margin as the
// faces.
std::string differenza_senza_facce(const Maglia &a, const Maglia &b) {
  if (a.segmenti.empty() != b.segmenti.empty())
    return a.segmenti.empty() ? "only the library's file has lines"
                              : "only our file has lines";
  const auto va = sciolti_di(a), vb = sciolti_di(b);
  if (va.size() != vb.size())
    return std::to_string(va.size()) + " points or lines against " +
           std::to_string(vb.size());
  // The library's floats are not always the nearest to the file's text.
  for (std::size_t i = 0; i < va.size(); ++i)
    for (std::size_t k = 0; k < va[i].size(); ++k)
      if (std::fabs(va[i][k] - vb[i][k]) >
          3e-7 * std::max(1.0f, std::fabs(va[i][k])))
        return "point or line " + std::to_string(i) + ": " +
               std::to_string(va[i][k]) + " against " +
               std::to_string(vb[i][k]);
  return "";
}

// The same faces in the same order; or, where the library gathers a
// file's faces by material (OBJ), the same faces in any order. Both with
// colours or both without.
std::string differenza(const Maglia &a, const Maglia &b) {
  if (a.nfacce() == 0 || b.nfacce() == 0) {
    if (a.nfacce() != b.nfacce()) return "only one of them has faces";
    return differenza_senza_facce(a, b);
  }
  if (a.colori.empty() != b.colori.empty())
    return a.colori.empty() ? "only the library's faces are coloured"
                            : "only our faces are coloured";
  const bool colori = !a.colori.empty();
  std::vector<FacciaConfrontata> fa = facce_di(a, colori),
                                 fb = facce_di(b, colori);
  // Kept for the end: if sorting does not make the faces agree, this is the message returned,
  // because its face number is that of the file's order and not of the sorted one.
  const std::string d = differenza_in_ordine(fa, fb);
  if (d.empty()) return d;
  std::sort(fa.begin(), fa.end());
  std::sort(fb.begin(), fb.end());
  return differenza_in_ordine(fa, fb).empty() ? "" : d;
}

// What each reader made of the test model at nome.
struct Confronto {
  Letta nostra, libreria;
};

// Gives both readers the same bytes and the same folder for what the file names, and turns a
// refusal by either into a Letta, so that the caller can weigh the four outcomes.
Confronto leggi_entrambi(const std::string &nome, const fs::path &percorso,
                         int cartella) {
  const std::string byte = contenuto(percorso);
  // In lower case, with its dot. A model with no extension takes the name of its folder, so a file
  // straight in PLY is read as .ply. Ours gets it without the dot, the library as the end of an
  // invented file name.
  std::string estensione = fs::path(nome).extension().string();
  if (estensione.empty())
    estensione = "." + fs::path(nome).parent_path().string();
  for (char &c : estensione) c = char(std::tolower(c));
  Confronto r;
  r.nostra = leggi(byte, estensione.c_str() + 1, cartella);
  flusso::Avanzamento avanzamento(NESSUNA_USCITA);
  try {
    r.libreria.m = lettore::leggi_libreria(
        reinterpret_cast<const unsigned char *>(byte.data()), byte.size(),
        ("memoria" + estensione).c_str(), cartella, avanzamento);
    r.libreria.letta = true;
  } catch (const lettore::ErroreFile &x) {
    r.libreria.errore = x.what();
  }
  lettore::fine_liberazione();
  return r;
}

// A line for the log. segmenti holds two points to a segment, hence the half.
std::string esito(const Letta &l) {
  if (l.letta && l.m.nfacce() == 0)
    return std::to_string(l.m.npunti()) + " points, " +
           std::to_string(l.m.segmenti.size() / 2) + " segments";
  return l.letta ? std::to_string(l.m.nfacce()) + " faces" +
                       (l.m.colori.empty() ? "" : ", coloured")
                 : l.errore;
}

TEST(LetturaFormati, IModelliDiProvaSonoLettiComeDallaLibreria) {
  if (MODELLI.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  int confrontati = 0;
  for (const char *cartella : {"OFF", "PLY", "STL", "OBJ"}) {
    const fs::path dove = fs::path(MODELLI) / cartella;
    // Opened for each folder, so that the material libraries an OBJ names are found beside it.
    const int fd = open(dove.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << dove;
    std::vector<fs::path> file;
    for (const auto &e : fs::directory_iterator(dove)) {
      const std::string estensione = e.path().extension().string();
      // The other files in that folder, such as the material libraries, are not models to be read.
      if (std::string(cartella) == "OBJ" && estensione != ".obj") continue;
      file.push_back(e.path());
    }
    // A folder's entries come in no set order; sorted, the log is the same at each run.
    std::sort(file.begin(), file.end());
    for (const fs::path &p : file) {
      const std::string nome = p.lexically_relative(MODELLI).string();
      const Confronto c = leggi_entrambi(nome, p, fd);
      std::printf("%-36s ours: %s; library: %s\n", nome.c_str(),
                  esito(c.nostra).c_str(), esito(c.libreria).c_str());
      // Empty too when one of them refused the file; that difference is judged on letta by itself.
      const std::string d = c.nostra.letta && c.libreria.letta
                                ? differenza(c.nostra.m, c.libreria.m)
                                : "";
      const auto spiegato = DISACCORDI.find(nome);
      // For a listed file any disagreement will do, in being read or in the mesh, and its reason
      // is printed. The stricter checks below are passed over.
      if (spiegato != DISACCORDI.end()) {
        EXPECT_TRUE(c.nostra.letta != c.libreria.letta || !d.empty())
            << nome << " is listed as a disagreement but both read it alike";
        std::printf("  %s\n", spiegato->second);
        continue;
      }
      EXPECT_EQ(c.nostra.letta, c.libreria.letta)
          << nome << ": ours: " << c.nostra.errore
          << "; library: " << c.libreria.errore;
      // Both refused the file, which counts as agreement but not as a comparison.
      if (!c.nostra.letta || !c.libreria.letta) continue;
      EXPECT_EQ(d, "") << nome;
      ++confrontati;
    }
    close(fd);
  }
  // Keeps the test from passing on folders that are empty or whose files are nearly all refused.
  EXPECT_GE(confrontati, 20);
}

}  // namespace
