// The built-in surface, checked from the store after inizializza_poliedro:
// every property is computed here from the declared points and triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"

namespace {

constexpr int NUM_PUNTI = 1084;
constexpr int NUM_TRIANGOLI = 2176;
constexpr double ESTREMO_XY = 4.43106;
constexpr double ESTREMO_Z = 2.99;

struct V3 {
  double x, y, z;
};

V3 meno(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 piu(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 per(double s, V3 a) {
  return {s * a.x, s * a.y, s * a.z};
}
double scalare(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 vettoriale(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double lunghezza(V3 a) {
  return std::sqrt(scalare(a, a));
}

const Poliedro &slot0() {
  return ElencoPoliedri[0];
}
V3 pos(int i) {
  const double *c = slot0().punti[i].coord;
  return {c[0], c[1], c[2]};
}
V3 nor(int i) {
  const double *n = slot0().punti[i].normale;
  return {n[0], n[1], n[2]};
}
const int *angoli(int f) {
  return slot0().facce[f].vertici;
}

// Every test sees the surface declared once, as at start-up.
class Superficie : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { inizializza_poliedro(); }
};

// ---------------------------------------------------------------------------
// What the declaration fills.

TEST_F(Superficie, RiempieLoSlotZeroESoloQuello) {
  EXPECT_EQ(slot0().npunti, NUM_PUNTI);
  EXPECT_EQ(slot0().nfacce, NUM_TRIANGOLI);
  EXPECT_EQ(slot0().smussato, 1);
  EXPECT_EQ(slot0().scala, 1.0);
  for (int s = 1; s < MAX_POLIEDRI; s++) {
    EXPECT_EQ(ElencoPoliedri[s].npunti, 0) << "slot " << s;
    EXPECT_EQ(ElencoPoliedri[s].nfacce, 0) << "slot " << s;
  }
  for (int i = 0; i < NUM_PUNTI; i++) ASSERT_EQ(slot0().punti[i].id, i);
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    const Faccia &t = slot0().facce[f];
    ASSERT_EQ(t.id, f);
    ASSERT_EQ(t.nvertici, 3) << "face " << f;
    ASSERT_EQ(t.codice_colore, 'g') << "face " << f;
    for (int k = 0; k < 3; k++)
      ASSERT_TRUE(t.vertici[k] >= 0 && t.vertici[k] < NUM_PUNTI)
          << "face " << f;
  }
}

// Every number is the double nearest a decimal of at most six significant
// digits, and no zero is a negative zero.
TEST_F(Superficie, OgniNumeroHaSeiCifreAlPiu) {
  for (int i = 0; i < NUM_PUNTI; i++) {
    const double *c = slot0().punti[i].coord, *n = slot0().punti[i].normale;
    const double numeri[6] = {c[0], c[1], c[2], n[0], n[1], n[2]};
    for (double x : numeri) {
      char testo[32];
      std::snprintf(testo, sizeof testo, "%.6g", x);
      ASSERT_EQ(std::strtod(testo, nullptr), x) << "point " << i;
      ASSERT_FALSE(x == 0 && std::signbit(x)) << "-0 at point " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Topology.

struct Topologia {
  int lati = 0;
  bool lati_doppi_opposti = true;  // every edge twice, once each way
  bool ventagli_chiusi = true;     // one closed fan around every point
  bool ripete_punto = false;
  int componenti = 0;
  int grado_min = 1 << 30, grado_max = 0;
  std::vector<int> grado;
};

int radice(std::vector<int> &padre, int v) {
  while (padre[v] != v) v = padre[v] = padre[padre[v]];
  return v;
}

// Whether the triangles around v, each sending the corner after v to the
// corner before it, chain into one cycle through all of them.
bool ventaglio_chiuso(int v, const std::vector<std::vector<int>> &attorno) {
  const std::vector<int> &fan = attorno[v];
  auto passo = [&](int da) {
    for (int f : fan) {
      const int *t = angoli(f);
      for (int k = 0; k < 3; k++)
        if (t[k] == v && t[(k + 1) % 3] == da) return t[(k + 2) % 3];
    }
    return -1;
  };
  const int *primo = angoli(fan[0]);
  int k0 = 0;
  while (primo[k0] != v) k0++;
  const int inizio = primo[(k0 + 1) % 3];
  int attuale = inizio, giri = 0;
  do {
    attuale = passo(attuale);
    giri++;
  } while (attuale >= 0 && attuale != inizio && giri <= int(fan.size()));
  return attuale == inizio && giri == int(fan.size());
}

Topologia topologia() {
  Topologia t;
  std::vector<std::vector<int>> uscenti(NUM_PUNTI), attorno(NUM_PUNTI);
  std::vector<int> padre(NUM_PUNTI);
  for (int v = 0; v < NUM_PUNTI; v++) padre[v] = v;
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    const int *c = angoli(f);
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) t.ripete_punto = true;
    for (int k = 0; k < 3; k++) {
      uscenti[c[k]].push_back(c[(k + 1) % 3]);
      attorno[c[k]].push_back(f);
      padre[radice(padre, c[k])] = radice(padre, c[(k + 1) % 3]);
    }
  }
  for (int a = 0; a < NUM_PUNTI; a++)
    for (int b : uscenti[a]) {
      const long avanti = std::count(uscenti[a].begin(), uscenti[a].end(), b);
      const long indietro = std::count(uscenti[b].begin(), uscenti[b].end(), a);
      if (avanti != 1 || indietro != 1) t.lati_doppi_opposti = false;
      if (a < b) t.lati++;
    }
  for (int v = 0; v < NUM_PUNTI; v++) {
    t.grado.push_back(int(attorno[v].size()));
    t.grado_min = std::min(t.grado_min, t.grado[v]);
    t.grado_max = std::max(t.grado_max, t.grado[v]);
    if (attorno[v].empty() || !ventaglio_chiuso(v, attorno))
      t.ventagli_chiusi = false;
    if (radice(padre, v) == v) t.componenti++;
  }
  return t;
}

TEST_F(Superficie, ChiusaConnessaOrientabileDiGenereTre) {
  const Topologia t = topologia();
  EXPECT_TRUE(t.lati_doppi_opposti);
  EXPECT_TRUE(t.ventagli_chiusi);
  EXPECT_FALSE(t.ripete_punto);
  EXPECT_EQ(t.componenti, 1);
  EXPECT_EQ(t.lati, 3264);
  const int eulero = NUM_PUNTI - t.lati + NUM_TRIANGOLI;
  EXPECT_EQ(eulero, -4);
  EXPECT_EQ((2 - eulero) / 2, 3);  // the genus of a closed orientable one
  EXPECT_GE(t.grado_min, 4);       // so every point is used, too
  EXPECT_LE(t.grado_max, 12);
  EXPECT_EQ(std::count(t.grado.begin(), t.grado.end(), 6), 840);
}

TEST_F(Superficie, NessunPuntoCoincideConUnAltro) {
  double minima = 1e9;
  for (int a = 0; a < NUM_PUNTI; a++)
    for (int b = a + 1; b < NUM_PUNTI; b++)
      minima = std::min(minima, lunghezza(meno(pos(a), pos(b))));
  EXPECT_GT(minima, 0.01);
}

// ---------------------------------------------------------------------------
// Form.

TEST_F(Superficie, EstremiNeiSeiPuntiNominati) {
  struct Estremo {
    int id;
    V3 dove;
  };
  const Estremo estremi[] = {
      {223, {0, 0, ESTREMO_Z}},   {226, {0, 0, -ESTREMO_Z}},
      {258, {0, -ESTREMO_XY, 0}}, {259, {-ESTREMO_XY, 0, 0}},
      {262, {0, ESTREMO_XY, 0}},  {265, {ESTREMO_XY, 0, 0}},
  };
  for (const Estremo &e : estremi) {
    // The point lies on its axis and every other point falls short of it.
    const V3 asse = per(1 / lunghezza(e.dove), e.dove);
    EXPECT_EQ(pos(e.id).x, e.dove.x) << "point " << e.id;
    EXPECT_EQ(pos(e.id).y, e.dove.y) << "point " << e.id;
    EXPECT_EQ(pos(e.id).z, e.dove.z) << "point " << e.id;
    for (int i = 0; i < NUM_PUNTI; i++) {
      if (i == e.id) continue;
      ASSERT_LT(scalare(pos(i), asse), scalare(e.dove, asse))
          << "point " << i << " passes point " << e.id;
    }
  }
}

TEST_F(Superficie, CentroNellOrigineERaggioFinoAiPuntiSugliAssi) {
  const double *c = slot0().centro;
  EXPECT_LT(std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]), 1e-7);
  EXPECT_NEAR(slot0().raggio, ESTREMO_XY, 5e-6);
  // Only the four points on the x and y axes reach the radius: each ring's
  // outline is an oval inside the sphere, with no corners poking out.
  const V3 centro = {c[0], c[1], c[2]};
  int sulla_sfera = 0;
  for (int i = 0; i < NUM_PUNTI; i++) {
    const double d = lunghezza(meno(pos(i), centro));
    if (d > slot0().raggio - 1e-9) {
      sulla_sfera++;
      EXPECT_TRUE(pos(i).z == 0 && (pos(i).x == 0 || pos(i).y == 0))
          << "point " << i;
    }
  }
  EXPECT_EQ(sulla_sfera, 4);
}

// Where the line through the origin along d meets the surface, as the
// distinct parameters t of the points t d.
std::vector<double> incroci_asse(V3 d) {
  std::vector<double> t;
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    const V3 a = pos(angoli(f)[0]), b = pos(angoli(f)[1]),
             c = pos(angoli(f)[2]);
    const V3 e1 = meno(b, a), e2 = meno(c, a), p = vettoriale(d, e2);
    const double det = scalare(e1, p);
    if (std::fabs(det) < 1e-15) continue;
    const V3 s = per(-1, a);
    const double u = scalare(s, p) / det;
    const V3 q = vettoriale(s, e1);
    const double v = scalare(d, q) / det;
    if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) continue;
    t.push_back(scalare(e2, q) / det);
  }
  std::sort(t.begin(), t.end());
  std::vector<double> distinti;
  for (double x : t)
    if (distinti.empty() || x - distinti.back() > 1e-7) distinti.push_back(x);
  return distinti;
}

TEST_F(Superficie, GliAssiAttraversanoAnelliEApertura) {
  struct Asse {
    const char *nome;
    V3 d;
    std::vector<double> attesi;
  };
  // Along x and y: each ring's outer side, its opening and the far side;
  // along z: the merged crossing above and below the opening.
  const Asse assi[] = {
      {"x", {1, 0, 0}, {-ESTREMO_XY, -2.50391, 2.50391, ESTREMO_XY}},
      {"y", {0, 1, 0}, {-ESTREMO_XY, -2.50391, 2.50391, ESTREMO_XY}},
      {"z", {0, 0, 1}, {-ESTREMO_Z, -1.01, 1.01, ESTREMO_Z}},
  };
  for (const Asse &a : assi) {
    const std::vector<double> t = incroci_asse(a.d);
    ASSERT_EQ(t.size(), a.attesi.size()) << a.nome;
    for (size_t k = 0; k < t.size(); k++)
      EXPECT_NEAR(t[k], a.attesi[k], 5e-6) << a.nome << " crossing " << k;
  }
}

// The section of the +x ring by the plane z = 0: every point where an edge
// meets the plane, on the ring's side of the diagonals.
TEST_F(Superficie, IlTuboDovePassaPerZZero) {
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int f = 0; f < NUM_TRIANGOLI; f++)
    for (int k = 0; k < 3; k++) {
      const V3 a = pos(angoli(f)[k]), b = pos(angoli(f)[(k + 1) % 3]);
      V3 p;
      if (a.z == 0)
        p = a;
      else if ((a.z < 0) != (b.z < 0) && b.z != 0)
        p = piu(a, per(a.z / (a.z - b.z), meno(b, a)));
      else
        continue;
      if (p.x <= std::fabs(p.y)) continue;
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  EXPECT_NEAR(xmin, 2.50391, 5e-6);
  EXPECT_NEAR(xmax, ESTREMO_XY, 5e-6);
  EXPECT_NEAR(ymin, -0.956597, 5e-7);
  EXPECT_NEAR(ymax, 0.956597, 5e-7);
}

// The winding number of the surface about p: -1 inside, since the
// triangles wind towards the inside, 0 outside.
double avvolgimento(V3 p) {
  double somma = 0;
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    const V3 a = meno(pos(angoli(f)[0]), p), b = meno(pos(angoli(f)[1]), p),
             c = meno(pos(angoli(f)[2]), p);
    const double la = lunghezza(a), lb = lunghezza(b), lc = lunghezza(c);
    const double sopra = scalare(a, vettoriale(b, c));
    const double sotto = la * lb * lc + scalare(a, b) * lc +
                         scalare(b, c) * la + scalare(c, a) * lb;
    somma += 2 * std::atan2(sopra, sotto);
  }
  return somma / (4 * M_PI);
}

TEST_F(Superficie, DueAnelliIncrociatiComeUnPiu) {
  struct Luogo {
    const char *cosa;
    V3 p;
    bool dentro;
  };
  const Luogo luoghi[] = {
      {"+x ring at z = 0", {3.47, 0, 0}, true},
      {"-x ring at z = 0", {-3.47, 0, 0}, true},
      {"+y ring at z = 0", {0, 3.47, 0}, true},
      {"-y ring at z = 0", {0, -3.47, 0}, true},
      {"+x ring up high", {2.6, 0, 1.9}, true},
      {"crossing above", {0, 0, 2}, true},
      {"crossing below", {0, 0, -2}, true},
      {"the opening", {0, 0, 0}, false},
      {"the +x opening", {1.5, 0, 0}, false},
      {"the +y opening under the crossing", {0, 1.5, -0.5}, false},
      {"between the arms", {2.5, 2.5, 0}, false},
      {"a ring's side, off its plane", {3.47, 1.2, 0}, false},
      {"above the crossing", {0, 0, 3.2}, false},
      {"beyond the rings", {4.6, 0, 0}, false},
  };
  for (const Luogo &l : luoghi)
    EXPECT_NEAR(avvolgimento(l.p), l.dentro ? -1 : 0, 1e-6) << l.cosa;
}

TEST_F(Superficie, VolumeEArea) {
  double volume = 0, area = 0;
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    const V3 a = pos(angoli(f)[0]), b = pos(angoli(f)[1]),
             c = pos(angoli(f)[2]);
    volume += scalare(a, vettoriale(b, c)) / 6;
    area += lunghezza(vettoriale(meno(b, a), meno(c, a))) / 2;
  }
  // Wound inwards, the signed volume is negative.
  EXPECT_NEAR(-volume, 106.44, 0.01);
  EXPECT_NEAR(area, 201.88, 0.01);
}

// ---------------------------------------------------------------------------
// Symmetry: a map of space carries every point onto a point, with its
// normal, exactly.

struct Simmetria {
  const char *nome;
  V3 (*applica)(V3);
  double da_asse_z;  // points nearer the z axis than this are left out
};

const Simmetria SIMMETRIE[] = {
    {"y -> -y",
     [](V3 p) {
       return V3{p.x, -p.y, p.z};
     },
     0},
    {"z -> -z",
     [](V3 p) {
       return V3{p.x, p.y, -p.z};
     },
     0},
    {"x -> -x",
     [](V3 p) {
       return V3{-p.x, p.y, p.z};
     },
     0},
    // The quarter turn carries one ring onto the other away from the
    // crossing.
    {"quarter turn about z",
     [](V3 p) {
       return V3{-p.y, p.x, p.z};
     },
     1.5},
};

bool uguali(V3 a, V3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(Superficie, SimmetrieEsattePosizioniENormali) {
  for (const Simmetria &s : SIMMETRIE)
    for (int i = 0; i < NUM_PUNTI; i++) {
      if (std::hypot(pos(i).x, pos(i).y) < s.da_asse_z) continue;
      const V3 p = s.applica(pos(i)), n = s.applica(nor(i));
      int j = 0;
      while (j < NUM_PUNTI && !uguali(pos(j), p)) j++;
      ASSERT_LT(j, NUM_PUNTI) << s.nome << ": no image of point " << i;
      ASSERT_TRUE(uguali(nor(j), n)) << s.nome << ": normal of point " << i;
    }
}

// ---------------------------------------------------------------------------
// Normals and winding.

TEST_F(Superficie, NormaliUnitarieAllaSestaCifra) {
  for (int i = 0; i < NUM_PUNTI; i++) {
    const double l = lunghezza(nor(i));
    ASSERT_GE(l, 0.9999995) << "point " << i;
    ASSERT_LE(l, 1.0000006) << "point " << i;
  }
}

TEST_F(Superficie, OgniTriangoloGuardaComeISuoiAngoli) {
  double peggiore = 1;
  for (int f = 0; f < NUM_TRIANGOLI; f++) {
    // The builder's face normal is the right-hand normal of the corners.
    const double *fn = slot0().facce[f].normale;
    const V3 faccia = {fn[0], fn[1], fn[2]};
    V3 somma = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
      const V3 n = nor(angoli(f)[k]);
      ASSERT_GT(scalare(faccia, n), 0) << "face " << f << " corner " << k;
      somma = piu(somma, n);
    }
    const double c =
        scalare(faccia, somma) / (lunghezza(faccia) * lunghezza(somma));
    peggiore = std::min(peggiore, c);
  }
  EXPECT_GE(peggiore, 0.97);
}

// A small step along a point's normal goes into the solid, a step against
// it out of it.
TEST_F(Superficie, LeNormaliGuardanoDentroIlSolido) {
  for (int i = 0; i < NUM_PUNTI; i++) {
    const V3 dentro = piu(pos(i), per(0.01, nor(i)));
    const V3 fuori = piu(pos(i), per(-0.01, nor(i)));
    ASSERT_NEAR(avvolgimento(dentro), -1, 1e-6) << "point " << i;
    ASSERT_NEAR(avvolgimento(fuori), 0, 1e-6) << "point " << i;
  }
}

// ---------------------------------------------------------------------------
// The telling rows, exactly as declared.

TEST_F(Superficie, RigheNoteDeiPunti) {
  struct Riga {
    int id;
    double p[3], n[3];
  };
  const Riga righe[] = {
      {0, {3.87809, -0.509259, 1.87963}, {-0.654012, 0.633382, -0.413637}},
      {1, {3.87809, 0.509259, 1.87963}, {-0.654012, -0.633382, -0.413637}},
      {4, {4.21875, -0.71875, 0.4375}, {-0.707107, 0.707107, 0}},
      {223, {0, 0, 2.99}, {0, 0, -1}},
      {226, {0, 0, -2.99}, {0, 0, 1}},
      {258, {0, -4.43106, 0}, {0, 1, 0}},
      {259, {-4.43106, 0, 0}, {1, 0, 0}},
      {262, {0, 4.43106, 0}, {0, -1, 0}},
      {265, {4.43106, 0, 0}, {-1, 0, 0}},
      {1083, {0.875, -2.79688, -0.609375}, {-0.895454, -0.398879, -0.197628}},
  };
  for (const Riga &r : righe)
    for (int c = 0; c < 3; c++) {
      EXPECT_EQ(slot0().punti[r.id].coord[c], r.p[c]) << "point " << r.id;
      EXPECT_EQ(slot0().punti[r.id].normale[c], r.n[c]) << "point " << r.id;
    }
}

TEST_F(Superficie, RigheNoteDeiTriangoli) {
  struct Riga {
    int id;
    int angoli[3];
  };
  const Riga righe[] = {
      {0, {7, 422, 411}},
      {1, {422, 812, 411}},
      {2175, {498, 174, 811}},
  };
  for (const Riga &r : righe)
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(angoli(r.id)[k], r.angoli[k]) << "triangle " << r.id;
}

}  // namespace
