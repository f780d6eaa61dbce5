// The builders of the store and the face colouring.
#include <gtest/gtest.h>

#include <cstring>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "matrice_identita.h"
#include "stato_iniziale.h"

namespace {

// The store and every global as the program starts.
class Inserimento : public ::testing::Test {
 protected:
  // gtest calls this before each TEST_F on a fresh fixture object. Tests below set distanza,
  // trasparenza or alpha and never put them back, so they depend on this reset to stay independent
  // of run order.
  void SetUp() override { ripristina_valori_iniziali(); }
};

// Compares with exact equality, which suits inputs and results that doubles hold without rounding.
// The fourth component must be 1 for normals as well as for positions.
void attesi(const double *v, double x, double y, double z) {
  EXPECT_EQ(v[0], x);
  EXPECT_EQ(v[1], y);
  EXPECT_EQ(v[2], z);
  EXPECT_EQ(v[3], 1.0);
}

// Defined before any fixture clears the store: it must start all zero.
TEST(Archivio, ParteTuttoAZero) {
  // Viewing the array as unsigned char is the aliasing the language allows for any object, and it
  // covers padding bytes too.
  const unsigned char *byte =
      reinterpret_cast<const unsigned char *>(ElencoPoliedri);
  for (size_t i = 0; i < sizeof ElencoPoliedri; i++)
    ASSERT_EQ(byte[i], 0) << "byte " << i;
}

TEST_F(Inserimento, CreapuntoScriveDichiarazioneECopiaTrasformata) {
  // The normal has length 2 and must come back as 2, so the builder stores it as given instead of
  // normalising it.
  creapunto(0, 5, 1, 2, 3, 0, 0, 2);
  for (const Punto *q :
       {&ElencoPoliedri[0].punti[5], &ElencoPoliedri[0].punti_trasf[5]}) {
    EXPECT_EQ(q->id, 5);
    attesi(q->coord, 1, 2, 3);
    attesi(q->normale, 0, 0, 2);
  }
}

TEST_F(Inserimento, DistanzaScalaLaPosizioneMaNonLaNormale) {
  // The factor multiplies each coordinate: 2.5 * (1, -2, 4) gives (2.5, -5, 10), while the normal
  // keeps its 0.5.
  distanza = 2.5;
  creapunto(1, 0, 1, -2, 4, 0.5, 0, 0);
  attesi(ElencoPoliedri[1].punti[0].coord, 2.5, -5, 10);
  attesi(ElencoPoliedri[1].punti[0].normale, 0.5, 0, 0);
}

TEST_F(Inserimento, RidichiarareUnPuntoAzzeraLaSuaCopiaTrasformata) {
  creapunto(0, 0, 1, 1, 1, 0, 1, 0);
  // The 99 stands for what an earlier transformation left behind; declaring the point again has to
  // overwrite it.
  ElencoPoliedri[0].punti_trasf[0].coord[0] = 99;
  creapunto(0, 0, 4, 5, 6, 1, 0, 0);
  attesi(ElencoPoliedri[0].punti_trasf[0].coord, 4, 5, 6);
  attesi(ElencoPoliedri[0].punti_trasf[0].normale, 1, 0, 0);
}

struct CasoNormale {
  const char *nome;
  double p[3][3];
  double attesa[3];
};

// The face normal is the unnormalised cross product of the first three
// transformed vertices: its sign follows the winding, its length the area.
TEST_F(Inserimento, NormaleDiFacciaDaiPrimiTreVertici) {
  // For "antiorario" the edges (2,0,0) and (0,3,0) give (0,0,6), twice the triangle's area of 3.
  // Swapping two vertices flips the sign. Aligned points give a plain zero vector, and in the last
  // row edges (0,1,0) and (0,0,3) give (3,0,0), so edges are taken relative to the first vertex.
  const CasoNormale casi[] = {
      {"antiorario", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 0, 6}},
      {"orario", {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}}, {0, 0, -6}},
      {"allineati", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, {0, 0, 0}},
      {"fuori origine", {{1, 1, 1}, {1, 2, 1}, {1, 1, 4}}, {3, 0, 0}},
  };
  for (const CasoNormale &caso : casi) {
    SCOPED_TRACE(caso.nome);
    // The points go in before the face, because creafaccia3 computes the normal from the
    // coordinates present when it is called.
    for (int i = 0; i < 3; i++)
      creapunto(0, i, caso.p[i][0], caso.p[i][1], caso.p[i][2], 0, 0, 1);
    creafaccia3(0, 0, 0, 1, 2, 'g');
    attesi(ElencoPoliedri[0].facce[0].normale, caso.attesa[0], caso.attesa[1],
           caso.attesa[2]);
  }
}

TEST_F(Inserimento, QuadrilateroStortoPrendeLaNormaleDeiPrimiTre) {
  creapunto(0, 0, 0, 0, 0, 0, 0, 1);
  creapunto(0, 1, 1, 0, 0, 0, 0, 1);
  creapunto(0, 2, 1, 1, 0, 0, 0, 1);
  // The fourth vertex is lifted to z = 5, out of the plane of the others. Edges (1,0,0) and
  // (1,1,0) still give (0,0,1), so it has no influence.
  creapunto(0, 3, 0, 1, 5, 0, 0, 1);
  creafaccia4(0, 0, 0, 1, 2, 3, 'r');
  attesi(ElencoPoliedri[0].facce[0].normale, 0, 0, 1);
}

TEST_F(Inserimento, GliIndiciDeiVerticiSonoTroncati) {
  for (int i = 0; i < 10; i++) creapunto(0, i, i, i * i, 1, 0, 0, 1);
  // Rounding would turn 7.9 into 8 and 0.99 into 1; truncation gives 7 and 0. The repeated index 7
  // is stored as it is.
  creafaccia3(0, 0, 7.9, 7.0, 0.99, 'g');
  const Faccia &f = ElencoPoliedri[0].facce[0];
  EXPECT_EQ(f.vertici[0], 7);
  EXPECT_EQ(f.vertici[1], 7);
  EXPECT_EQ(f.vertici[2], 0);
}

// One row per member of the family: it stores N indices, each in its own
// element, and leaves the rest of vertici alone.
TEST_F(Inserimento, OgniCostruttoreDiFacceScriveIlSuoNumeroDiVertici) {
  using Costruttore = void (*)(int);
  struct Caso {
    int n;
    // Lambdas without captures convert to a plain function pointer, so builders with different
    // argument counts fit in one table.
    Costruttore crea;
  };
  const Caso casi[] = {
      {3, [](int f) { creafaccia3(2, f, 0, 1, 2, 'b'); }},
      {4, [](int f) { creafaccia4(2, f, 0, 1, 2, 3, 'b'); }},
      {5, [](int f) { creafaccia5(2, f, 0, 1, 2, 3, 4, 'b'); }},
      {6, [](int f) { creafaccia6(2, f, 0, 1, 2, 3, 4, 5, 'b'); }},
      {8, [](int f) { creafaccia8(2, f, 0, 1, 2, 3, 4, 5, 6, 7, 'b'); }},
      {10,
       [](int f) { creafaccia10(2, f, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 'b'); }},
  };
  for (int i = 0; i < 10; i++) creapunto(2, i, i, i % 3, i % 2, 0, 0, 1);
  // Filled with -1 because 0 is a valid index: a stray zero written past the last vertex would
  // otherwise go unnoticed.
  for (int f = 0; f < 6; f++)
    for (int k = 0; k < MAX_VERTICI; k++)
      ElencoPoliedri[2].facce[f].vertici[k] = -1;
  for (int f = 0; f < 6; f++) {
    const Caso &caso = casi[f];
    SCOPED_TRACE(caso.n);
    caso.crea(f);
    const Faccia &faccia = ElencoPoliedri[2].facce[f];
    EXPECT_EQ(faccia.id, f);
    EXPECT_EQ(faccia.nvertici, caso.n);
    EXPECT_EQ(faccia.codice_colore, 'b');
    for (int k = 0; k < MAX_VERTICI; k++)
      EXPECT_EQ(faccia.vertici[k], k < caso.n ? k : -1);
    EXPECT_EQ(faccia.colore[2], 0.8f);
  }
}

TEST_F(Inserimento, FacciaDichiarataPrimaDeiPuntiPrendeLaNormaleDopo) {
  // The slot's points are still all zero here, so the cross product is zero as well.
  creafaccia3(3, 0, 0, 1, 2, 'g');
  attesi(ElencoPoliedri[3].facce[0].normale, 0, 0, 0);
  creapunto(3, 0, 0, 0, 0, 0, 0, 1);
  creapunto(3, 1, 2, 0, 0, 0, 0, 1);
  creapunto(3, 2, 0, 3, 0, 0, 0, 1);
  // The slot is completed with 3 points and 1 face before ApplicaTrasformazioni runs; the normal
  // checked afterwards comes from the points declared after the face.
  creapoliedro(3, 3, 1, 0);
  ApplicaTrasformazioni(3);
  attesi(ElencoPoliedri[3].facce[0].normale, 0, 0, 6);
}

// Declaring points and faces leaves the counts alone; they are set by creapoliedro, which takes
// them as arguments.
TEST_F(Inserimento, SlotNonFinitoHaConteggiAZero) {
  creapunto(1, 0, 0, 0, 0, 0, 0, 1);
  creafaccia3(1, 0, 0, 0, 0, 'g');
  EXPECT_EQ(ElencoPoliedri[1].npunti, 0);
  EXPECT_EQ(ElencoPoliedri[1].nfacce, 0);
}

struct CasoPoliedro {
  const char *nome;
  int n;
  double punti[3][3];
  double centro[3];
  double raggio;
};

TEST_F(Inserimento, CreapoliedroCentroRaggioETrasformazioniNeutre) {
  // The centre is the mean of the points and the radius the largest distance from it. In the first
  // row the mean is (0, 3/3, 0); the base points lie at sqrt(2) and the top one at 2, so the
  // radius is 2.
  const CasoPoliedro casi[] = {
      {"tre punti", 3, {{-1, 0, 0}, {1, 0, 0}, {0, 3, 0}}, {0, 1, 0}, 2},
      {"un punto", 1, {{2, -3, 5}}, {2, -3, 5}, 0},
      // No points: no 0 / 0, the centre stays at the origin.
      {"nessun punto", 0, {}, {0, 0, 0}, 0},
  };
  for (const CasoPoliedro &caso : casi) {
    SCOPED_TRACE(caso.nome);
    // Gives every row a blank slot, without points or matrices left by the row before.
    std::memset(&ElencoPoliedri[1], 0, sizeof(Poliedro));
    for (int i = 0; i < caso.n; i++)
      creapunto(1, i, caso.punti[i][0], caso.punti[i][1], caso.punti[i][2], 0,
                0, 1);
    creapoliedro(1, caso.n, 0, 1);
    const Poliedro &p = ElencoPoliedri[1];
    EXPECT_EQ(p.npunti, caso.n);
    EXPECT_EQ(p.nfacce, 0);
    EXPECT_EQ(p.smussato, 1);
    attesi(p.centro, caso.centro[0], caso.centro[1], caso.centro[2]);
    // Scale 1 and identity matrices move nothing, so the transformed centre must equal the
    // declared one.
    attesi(p.centro_trasf, caso.centro[0], caso.centro[1], caso.centro[2]);
    EXPECT_EQ(p.raggio, caso.raggio);
    EXPECT_EQ(p.scala, 1.0);
    EXPECT_TRUE(identita_esatta(p.matrice));
    EXPECT_TRUE(identita_esatta(p.matrice_rot));
  }
}

// Where the asserts are compiled in, a builder called outside the
// capacities stops the program before it writes past the store.
TEST(Capacita, UnCostruttoreFuoriDaiLimitiFermaIlProgramma) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out (NDEBUG)";
#else
  // Indices start at 0, so an index equal to the capacity is already out of range, whereas a count
  // equal to it still fits; hence the + 1 in the creapoliedro rows.
  const struct {
    const char *nome;
    void (*chiama)(void);
  } casi[] = {
      {"slot past the store",
       [] { creapunto(MAX_POLIEDRI, 0, 0, 0, 0, 0, 0, 1); }},
      {"negative slot", [] { creafaccia3(-1, 0, 0, 1, 2, 'g'); }},
      {"point past MAX_PUNTI",
       [] { creapunto(0, MAX_PUNTI, 0, 0, 0, 0, 0, 1); }},
      {"face past MAX_FACCE", [] { creafaccia3(0, MAX_FACCE, 0, 1, 2, 'g'); }},
      {"more points than MAX_PUNTI",
       [] { creapoliedro(0, MAX_PUNTI + 1, 0, 1); }},
      {"more faces than MAX_FACCE",
       [] { creapoliedro(0, 0, MAX_FACCE + 1, 1); }},
  };
  // EXPECT_DEATH runs the call in a child process, so the abort leaves this process and its store
  // untouched, and matches the pattern against the child's stderr.
  for (const auto &caso : casi)
    EXPECT_DEATH(caso.chiama(), "Assertion") << caso.nome;
#endif
}

// Many points far from the origin: a mean summed in plain float would lose
// the small offset.
TEST_F(Inserimento, IlCentroNonPerdeCifreSuMoltiPunti) {
  // Neighbouring floats near 1e6 are 0.0625 apart, so an offset of 0.001 would vanish. The offsets
  // alternate in sign and cancel, leaving a mean of 1e6 and a radius of 0.001.
  for (int i = 0; i < 3000; i++)
    creapunto(0, i, 1e6 + (i % 2 ? 1e-3 : -1e-3), 0, 0, 0, 0, 1);
  creapoliedro(0, 3000, 0, 1);
  EXPECT_NEAR(ElencoPoliedri[0].centro[0], 1e6, 1e-9);
  EXPECT_NEAR(ElencoPoliedri[0].raggio, 1e-3, 1e-9);
}

struct CasoColore {
  char lettera;
  int trasparenza;
  float rgb[3];
};

// Every palette entry, in both modes and both cases.
TEST_F(Inserimento, PaletteNormaleEDiTrasparenza) {
  // The two modes are not linked by one formula: 0.2 drops to 0 for 'g' but to 0.1 for 'k', so
  // both are spelled out.
  const CasoColore casi[] = {
      {'b', 0, {0.2f, 0.2f, 0.8f}}, {'b', 1, {0.0f, 0.0f, 0.5f}},
      {'e', 0, {0.6f, 0.6f, 0.6f}}, {'e', 1, {0.3f, 0.3f, 0.3f}},
      {'g', 0, {0.2f, 0.8f, 0.2f}}, {'g', 1, {0.0f, 0.5f, 0.0f}},
      {'k', 0, {0.2f, 0.2f, 0.2f}}, {'k', 1, {0.1f, 0.1f, 0.1f}},
      {'l', 0, {0.2f, 0.8f, 0.8f}}, {'l', 1, {0.0f, 0.5f, 0.5f}},
      {'o', 0, {0.8f, 0.4f, 0.0f}}, {'o', 1, {0.5f, 0.2f, 0.0f}},
      {'p', 0, {0.8f, 0.2f, 0.8f}}, {'p', 1, {0.5f, 0.0f, 0.5f}},
      {'r', 0, {0.8f, 0.2f, 0.2f}}, {'r', 1, {0.5f, 0.0f, 0.0f}},
      {'w', 0, {0.8f, 0.8f, 0.8f}}, {'w', 1, {0.5f, 0.5f, 0.5f}},
      {'y', 0, {0.8f, 0.8f, 0.2f}}, {'y', 1, {0.5f, 0.5f, 0.0f}},
  };
  for (const CasoColore &caso : casi) {
    // The upper-case twin is derived by offset, 'b' becoming 'B'. The cast back to char keeps both
    // list elements the same type, as the braced list requires.
    for (char lettera : {caso.lettera, char(caso.lettera - 'a' + 'A')}) {
      SCOPED_TRACE(testing::Message()
                   << lettera << " trasparenza " << caso.trasparenza);
      // Must be set before the call, since colorafaccia reads the mode from this global.
      trasparenza = caso.trasparenza;
      colorafaccia(0, 7, lettera);
      const Faccia &f = ElencoPoliedri[0].facce[7];
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(f.colore[k], caso.rgb[k]);
        // Divides in float just as the expected border is defined, so exact equality can hold.
        EXPECT_EQ(f.colore_bordo[k], caso.rgb[k] / 1.25f);
      }
      EXPECT_EQ(f.colore[3], 0.8f);
      EXPECT_EQ(f.colore_bordo[3], 1.0f);
    }
  }
}

TEST_F(Inserimento, IlBordoEIlQuattroQuintiDelColore) {
  colorafaccia(0, 0, 'g');
  // The pointer refers to the store itself, so it also shows the result of the second colouring
  // below.
  const float *bordo = ElencoPoliedri[0].facce[0].colore_bordo;
  EXPECT_NEAR(bordo[0], 0.16, 1e-7);
  EXPECT_NEAR(bordo[1], 0.64, 1e-7);
  EXPECT_NEAR(bordo[2], 0.16, 1e-7);
  trasparenza = 1;
  colorafaccia(0, 0, 'g');
  // The darker green is 0.5, and 0.5 / 1.25 = 0.4.
  EXPECT_NEAR(bordo[1], 0.4, 1e-7);
}

TEST_F(Inserimento, LetteraSconosciutaTieneIlColoreEPrendeLAlpha) {
  // Gives the face a known red first, so that the checks can tell a kept colour from a cleared
  // one.
  colorafaccia(0, 0, 'r');
  alpha = 0.35;
  for (char lettera : {'a', 'Z', '#', '\0'}) {
    SCOPED_TRACE(int(lettera));
    colorafaccia(0, 0, lettera);
    const Faccia &f = ElencoPoliedri[0].facce[0];
    EXPECT_EQ(f.colore[0], 0.8f);
    EXPECT_EQ(f.colore[1], 0.2f);
    EXPECT_EQ(f.colore[2], 0.2f);
    // The expected value is narrowed to float because 0.35 has no exact binary form and the double
    // would compare unequal.
    EXPECT_EQ(f.colore[3], float(0.35));
    EXPECT_EQ(f.colore_bordo[0], 0.8f / 1.25f);
    EXPECT_EQ(f.colore_bordo[3], 1.0f);
  }
  // A fresh face that never had a colour stays black.
  colorafaccia(1, 0, 'x');
  EXPECT_EQ(ElencoPoliedri[1].facce[0].colore[0], 0.0f);
  EXPECT_EQ(ElencoPoliedri[1].facce[0].colore[3], float(0.35));
}

}  // namespace
