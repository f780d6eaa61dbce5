// Matrix products, the object transforms and their application.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "curvalia.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "matrice_identita.h"
#include "stato_iniziale.h"

namespace {

// An absolute bound, enough where a few rounded products meet values of ordinary size. Tests that
// scale, or that derive face normals from moved points, pass 1e-11 instead because rounding errors
// grow there.
constexpr double TOLLERANZA = 1e-12;

// Matrices are stored by rows, with points as columns on the right, so the shift sits at the end
// of the first three rows: indexes 3, 7 and 11.
void traslazione(double mat[16], double x, double y, double z) {
  std::memcpy(mat, IDENTITA, sizeof IDENTITA);
  mat[3] = x;
  mat[7] = y;
  mat[11] = z;
}

// The checks are non-fatal, so one failure lists every index that is off.
void vicine(const double *a, const double *b, int n, double tolleranza) {
  for (int i = 0; i < n; i++) EXPECT_NEAR(a[i], b[i], tolleranza) << i;
}

// Stricter than ==: 0.0 and -0.0 differ in their bytes. It fits only results that need no
// rounding.
bool uguali_bit(const double *a, const double *b, int n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Ry(b) * Rx(a), built here from the elementary rotations.
void rotazione(double a, double b, double r[16]) {
  const double rx[16] = {
      1, 0, 0, 0, 0, std::cos(a), -std::sin(a), 0, 0, std::sin(a), std::cos(a),
      0, 0, 0, 0, 1};
  const double ry[16] = {std::cos(b),  0, std::sin(b), 0, 0, 1, 0, 0,
                         -std::sin(b), 0, std::cos(b), 0, 0, 0, 0, 1};
  // The destination comes first. With column points the right-hand factor acts first, so this
  // turns about x and then about y.
  prodmat2(r, ry, rx);
}

TEST(Prodotto, LIdentitaLasciaLAltroOperandoBitPerBit) {
  // The entries run from 1e-300 to 1e300, yet multiplying by 1 and adding zeros rounds nothing, so
  // exact equality can be asked for.
  const double m[16] = {1.5,   -2.25,   1e-300, 7,    3.1, 0.1, -0.7, 1e300,
                        -1e-5, 2.0 / 3, 9,      -4.5, 0,   0,   0,    1};
  double risultato[16];
  prodmat2(risultato, IDENTITA, m);
  EXPECT_TRUE(uguali_bit(risultato, m, 16));
  prodmat2(risultato, m, IDENTITA);
  EXPECT_TRUE(uguali_bit(risultato, m, 16));
}

TEST(Prodotto, LeTraslazioniSiSommano) {
  double a[16], b[16], somma[16], atteso[16];
  // All the shifts are exact binary fractions, so sums such as 0.25 + 8 = 8.25 carry no rounding
  // and can be compared by bytes.
  traslazione(a, 1.5, -2, 0.25);
  traslazione(b, -0.5, 4, 8);
  prodmat2(somma, a, b);
  traslazione(atteso, 1.0, 2, 8.25);
  EXPECT_TRUE(uguali_bit(somma, atteso, 16));
}

TEST(Prodotto, RigaFinaleConservataEZeroAssorbente) {
  double r[16], t[16], prodotto[16];
  rotazione(0.3, -1.1, r);
  traslazione(t, 3, -4, 5);
  r[0] = 2.5;  // any upper 3 x 4 block keeps the last row
  prodmat2(prodotto, r, t);
  const double ultima[4] = {0, 0, 0, 1};
  EXPECT_TRUE(uguali_bit(prodotto + 12, ultima, 4));

  // The negative entries of r give -0.0 terms, but its fourth column is +0.0, and one +0.0 term
  // makes the whole sum +0.0, as the byte comparison needs.
  const double zero[16] = {};
  prodmat2(prodotto, r, zero);
  EXPECT_TRUE(uguali_bit(prodotto, zero, 16));
}

TEST(Prodotto, RigaPerColonna) {
  // Row 0 of a by column 3 of b: 1*0 + 2*3 + 3*0 + 4*1 = 10, the fourth expected value. Swapped
  // operands would start with 2*1 + 1*9 = 11 instead of 5, so the test also fixes the order.
  const double a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1};
  const double b[16] = {2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 0, 0, 0, 0, 1};
  const double atteso[16] = {5,  2,  1, 10, 17, 6, 5, 26,
                             29, 10, 9, 42, 0,  0, 0, 1};
  double prodotto[16];
  prodmat2(prodotto, a, b);
  EXPECT_TRUE(uguali_bit(prodotto, atteso, 16));
}

// A tetrahedron well off the origin, flat shaded, in slot 1, and a cube of
// quads in slot 2.
class Movimento : public ::testing::Test {
 protected:
  void SetUp() override {
    ripristina_valori_iniziali();
    const double t[4][3] = {{5, 1, 2}, {7, 1, 2}, {5, 4, 2}, {5, 1, -1}};
    // Each point normal is the offset from the mean of the four corners, (5.5, 1.75, 1.25). Corner
    // 0 gets (-0.5, -0.75, 0.75), which is not of unit length.
    for (int i = 0; i < 4; i++)
      creapunto(1, i, t[i][0], t[i][1], t[i][2], t[i][0] - 5.5, t[i][1] - 1.75,
                t[i][2] - 1.25);
    creafaccia3(1, 0, 0, 2, 1, 'r');
    creafaccia3(1, 1, 0, 1, 3, 'g');
    creafaccia3(1, 2, 0, 3, 2, 'b');
    creafaccia3(1, 3, 1, 2, 3, 'y');
    creapoliedro(1, 4, 4, 0);

    // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (1, -1, 1). The cube has
    // side 2 and is centred on the origin.
    for (int i = 0; i < 8; i++)
      creapunto(2, i, i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1,
                i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    // Neighbours in each list differ in one bit, so the quad follows the edges and never crosses
    // itself. Seen from outside, each runs counterclockwise.
    const int quad[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                            {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; f++)
      creafaccia4(2, f, quad[f][0], quad[f][1], quad[f][2], quad[f][3], 'w');
    creapoliedro(2, 8, 6, 1);
  }

  // Read-only on purpose: a test that plants values must write through ElencoPoliedri.
  static const Poliedro &slot(int s) { return ElencoPoliedri[s]; }
};

TEST_F(Movimento, RotazioneNullaLasciaLeMatrici) {
  Ruota_oggetto(0, 0, 1);
  EXPECT_TRUE(uguali_bit(slot(1).matrice, IDENTITA, 16));
  EXPECT_TRUE(uguali_bit(slot(1).matrice_rot, IDENTITA, 16));
}

TEST_F(Movimento, RotazioneDaIdentitaHaColonnaCMenoRC) {
  Ruota_oggetto(0.7, -0.4, 1);
  double r[16];
  rotazione(0.7, -0.4, r);
  // A turn about c sends p to R(p - c) + c = Rp + (c - Rc), so the translation column must hold c
  // - Rc.
  const double *c = slot(1).centro;
  const double *mat = slot(1).matrice;
  for (int i = 0; i < 3; i++) {
    const double rc =
        r[4 * i] * c[0] + r[4 * i + 1] * c[1] + r[4 * i + 2] * c[2];
    EXPECT_NEAR(mat[4 * i + 3], c[i] - rc, TOLLERANZA) << i;
    for (int j = 0; j < 3; j++)
      EXPECT_NEAR(mat[4 * i + j], r[4 * i + j], TOLLERANZA);
  }
  // matrice_rot accumulates the turn alone, with no translation, whatever the centre.
  vicine(slot(1).matrice_rot, r, 16, TOLLERANZA);
}

TEST_F(Movimento, UnaRotazioneESuaInversaRipristinano) {
  Ruota_oggetto(1.3, 0, 1);
  // Negating the angle undoes a turn about a single axis. With both angles non-zero it would not,
  // since the inverse must also reverse the order of the axes.
  Ruota_oggetto(-1.3, 0, 1);
  vicine(slot(1).matrice, IDENTITA, 16, TOLLERANZA);
  vicine(slot(1).matrice_rot, IDENTITA, 16, TOLLERANZA);
}

// Turning about x then about y is one turn (a, b); the other order is not.
TEST_F(Movimento, OrdineDelleRotazioni) {
  Ruota_oggetto(0.5, 0, 1);
  Ruota_oggetto(0, 0.9, 1);
  Ruota_oggetto(0.5, 0.9, 2);
  // The two slots have different centres, so only matrice_rot can be compared between them.
  vicine(slot(1).matrice_rot, slot(2).matrice_rot, 16, TOLLERANZA);

  Azzera_oggetto(1);
  Ruota_oggetto(0, 0.9, 1);
  Ruota_oggetto(0.5, 0, 1);
  double differenza = 0;
  for (int i = 0; i < 16; i++)
    differenza += std::fabs(slot(1).matrice_rot[i] - slot(2).matrice_rot[i]);
  EXPECT_GT(differenza, 0.1);
}

TEST_F(Movimento, RuotaEScalaAttornoAlCentro) {
  double prima[4];
  std::memcpy(prima, slot(1).centro_trasf, sizeof prima);
  Ruota_oggetto(2.0, -0.6, 1);
  ApplicaTrasformazioni(1);
  vicine(slot(1).centro_trasf, prima, 4, TOLLERANZA);
  Scala_oggetto(3.5, 1);
  ApplicaTrasformazioni(1);
  vicine(slot(1).centro_trasf, prima, 4, 1e-11);
}

TEST_F(Movimento, ScalaNonToccaRotazioniNeScala) {
  Ruota_oggetto(0.3, 0.2, 1);
  double rot[16];
  std::memcpy(rot, slot(1).matrice_rot, sizeof rot);
  Scala_oggetto(0.25, 1);
  EXPECT_TRUE(uguali_bit(slot(1).matrice_rot, rot, 16));
  // Scala_oggetto changes the matrix but leaves the recorded scale alone; Riscala_oggetto is the
  // call that accumulates it.
  EXPECT_EQ(slot(1).scala, 1.0);

  Azzera_oggetto(1);
  Scala_oggetto(1, 1);
  EXPECT_TRUE(uguali_bit(slot(1).matrice, IDENTITA, 16));
}

TEST_F(Movimento, TraslazioneEIlSuoContrario) {
  const double t[3] = {1.25, -3, 0.5};
  Ruota_oggetto(0.4, 0.1, 1);
  double mat[16], rot[16], centro[4];
  std::memcpy(mat, slot(1).matrice, sizeof mat);
  std::memcpy(rot, slot(1).matrice_rot, sizeof rot);
  std::memcpy(centro, slot(1).centro_trasf, sizeof centro);

  // The last argument multiplies the shift: 0 leaves the matrix as it was, 1 adds t and -1 takes
  // it away again.
  Trasla_oggetto(t, 1, 0);
  EXPECT_TRUE(uguali_bit(slot(1).matrice, mat, 16));
  Trasla_oggetto(t, 1, 1);
  EXPECT_NEAR(slot(1).matrice[3], mat[3] + 1.25, TOLLERANZA);
  EXPECT_NEAR(slot(1).matrice[7], mat[7] - 3, TOLLERANZA);
  // The transformed centre lags behind the matrix until ApplicaTrasformazioni runs.
  EXPECT_TRUE(uguali_bit(slot(1).centro_trasf, centro, 4));
  Trasla_oggetto(t, 1, -1);
  vicine(slot(1).matrice, mat, 16, TOLLERANZA);
  EXPECT_TRUE(uguali_bit(slot(1).matrice_rot, rot, 16));
}

TEST_F(Movimento, ConLIdentitaLeCopieSonoEsatte) {
  for (int s : {1, 2}) {
    // A stale value is planted first, so the comparison passes only if the call really rewrites
    // the points.
    for (int i = 0; i < slot(s).npunti; i++)
      ElencoPoliedri[s].punti_trasf[i].coord[0] = 1234;
    ApplicaTrasformazioni(s);
    for (int i = 0; i < slot(s).npunti; i++) {
      EXPECT_TRUE(
          uguali_bit(slot(s).punti_trasf[i].coord, slot(s).punti[i].coord, 4));
      EXPECT_TRUE(uguali_bit(slot(s).punti_trasf[i].normale,
                             slot(s).punti[i].normale, 4));
    }
    EXPECT_TRUE(uguali_bit(slot(s).centro_trasf, slot(s).centro, 4));
  }
}

TEST_F(Movimento, SlotVuotoRicalcolaSoloIlCentro) {
  // These marks show what the call touches: the centre is recomputed through a zero matrix, while
  // point 0 and face 0 lie beyond the slot's zero counts and keep theirs.
  ElencoPoliedri[0].centro_trasf[0] = 5;
  ElencoPoliedri[0].punti_trasf[0].coord[0] = 7;
  ElencoPoliedri[0].facce[0].normale[0] = 9;
  ApplicaTrasformazioni(0);
  const double zero[4] = {};
  EXPECT_TRUE(uguali_bit(slot(0).centro_trasf, zero, 4));
  EXPECT_EQ(slot(0).punti_trasf[0].coord[0], 7);
  EXPECT_EQ(slot(0).facce[0].normale[0], 9);
}

double lunghezza(const double *v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(Movimento, ScalaMoltiplicaLeNormaliDiFacciaPerFAlQuadrato) {
  double normali[4][4];
  for (int f = 0; f < 4; f++)
    std::memcpy(normali[f], slot(1).facce[f].normale, sizeof normali[f]);
  // A face normal is a product of two edges, so it grows by 1.7 * 1.7 = 2.89 while lengths grow by
  // 1.7.
  const double f = 1.7;
  Scala_oggetto(f, 1);
  ApplicaTrasformazioni(1);
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    const double *n = slot(1).facce[j].normale;
    for (int c = 0; c < 3; c++) EXPECT_NEAR(n[c], f * f * normali[j][c], 1e-11);
    EXPECT_EQ(n[3], 1.0);
  }
  // Positions moved away from the centre, point normals untouched.
  for (int i = 0; i < 4; i++) {
    double da_prima[3], da_dopo[3];
    for (int c = 0; c < 3; c++) {
      da_prima[c] = slot(1).punti[i].coord[c] - slot(1).centro[c];
      // The untransformed centre serves for both distances because scaling holds it in place.
      da_dopo[c] = slot(1).punti_trasf[i].coord[c] - slot(1).centro[c];
    }
    EXPECT_NEAR(lunghezza(da_dopo), f * lunghezza(da_prima), 1e-11);
    EXPECT_TRUE(uguali_bit(slot(1).punti_trasf[i].normale,
                           slot(1).punti[i].normale, 4));
  }
}

TEST_F(Movimento, TraslazioneLasciaLeNormaliDiFaccia) {
  // ApplicaTrasformazioni overwrites the face normals in place, so they must be copied before it
  // runs.
  double normali[6][4];
  for (int f = 0; f < 6; f++)
    std::memcpy(normali[f], slot(2).facce[f].normale, sizeof normali[f]);
  const double t[3] = {10, -20, 30};
  Trasla_oggetto(t, 2, 1);
  ApplicaTrasformazioni(2);
  for (int f = 0; f < 6; f++)
    vicine(slot(2).facce[f].normale, normali[f], 4, 1e-11);
  EXPECT_NEAR(slot(2).centro_trasf[1], -20, TOLLERANZA);
}

TEST_F(Movimento, LeNormaliDiFacciaGiranoConLaFaccia) {
  double r[16];
  rotazione(0.8, 1.9, r);
  // Worked out from the old normals before the call replaces them, using only the 3 x 3 part,
  // since directions do not shift.
  double attese[6][3];
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 3; i++)
      attese[f][i] = r[4 * i] * slot(2).facce[f].normale[0] +
                     r[4 * i + 1] * slot(2).facce[f].normale[1] +
                     r[4 * i + 2] * slot(2).facce[f].normale[2];
  Ruota_oggetto(0.8, 1.9, 2);
  ApplicaTrasformazioni(2);
  for (int f = 0; f < 6; f++)
    vicine(slot(2).facce[f].normale, attese[f], 3, 1e-11);
}

TEST_F(Movimento, GirareEGirareIndietroRiportaIPunti) {
  Ruota_oggetto(0, 2.2, 1);
  ApplicaTrasformazioni(1);
  // Without this check the test would also pass if neither turn moved anything.
  EXPECT_GT(
      std::fabs(slot(1).punti_trasf[1].coord[2] - slot(1).punti[1].coord[2]),
      0.1);
  Ruota_oggetto(0, -2.2, 1);
  ApplicaTrasformazioni(1);
  for (int i = 0; i < 4; i++) {
    vicine(slot(1).punti_trasf[i].coord, slot(1).punti[i].coord, 4, 1e-11);
    vicine(slot(1).punti_trasf[i].normale, slot(1).punti[i].normale, 4, 1e-12);
  }
}

// A slot that was never filled has all-zero matrices and keeps them.
TEST_F(Movimento, SlotVuotoRestaAZero) {
  const double t[3] = {1, 2, 3};
  // Turning and scaling multiply a zero matrix, which stays zero. The loop below leaves out 3, 7
  // and 11, where the translation lands.
  Ruota_oggetto(0.5, 0.5, 3);
  Scala_oggetto(2, 3);
  Trasla_oggetto(t, 3, 1);
  // Translation on a zero matrix writes only the translation column.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15})
    EXPECT_EQ(slot(3).matrice[i], 0.0) << i;
  for (int i = 0; i < 16; i++) EXPECT_EQ(slot(3).matrice_rot[i], 0.0);
}

TEST_F(Movimento, RiscalaAccumulaLaScalaEAzzeraLaRiporta) {
  Riscala_oggetto(0.75, 1);
  Riscala_oggetto(1.25, 1);
  // Both factors and their product, 0.9375, are exact in binary, so plain equality holds.
  EXPECT_EQ(slot(1).scala, 0.75 * 1.25);
  Ruota_oggetto(0.3, 0.3, 1);
  const double t[3] = {1, 1, 1};
  Trasla_oggetto(t, 1, 1);
  // Applied here so that the translation really moves the transformed centre; otherwise the centre
  // check after the reset would prove nothing.
  ApplicaTrasformazioni(1);
  Azzera_oggetto(1);
  EXPECT_TRUE(uguali_bit(slot(1).matrice, IDENTITA, 16));
  EXPECT_TRUE(uguali_bit(slot(1).matrice_rot, IDENTITA, 16));
  // Azzera_oggetto restores the transformed centre itself, with no further ApplicaTrasformazioni.
  EXPECT_TRUE(uguali_bit(slot(1).centro_trasf, slot(1).centro, 4));
  EXPECT_EQ(slot(1).scala, 1.0);
}

}  // namespace
