// Writes src/dichiarazione_poliedro.cpp, the declaration of the built-in
// surface: two oval rings of round cross-section in the planes y = 0 and
// x = 0, crossing on the z axis, a closed surface of genus 3.
//
//   genera_superficie <output file>
//
// The surface is the Catmull-Clark limit surface of a fitted cage (see
// superficie_cc.h and adatta_gabbia.cpp), sampled at the points of the
// second subdivision. A smooth, symmetric bend of space then carries a few
// chosen points exactly onto their required positions and normals and
// brings the volume and the area to theirs; the bend is the least-norm
// solution of a small linear system (with four Newton steps for the volume
// and the area), solved here on every run. The numbers are rounded to six
// digits one symmetry orbit at a time, the quads are cut into triangles
// and the points renumbered where ids are fixed. No search, no randomness:
// the same bytes on every run.
//
// Each phase takes what it needs and returns what it makes; main lists
// the phases in order.
#include <Eigen/Dense>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "obiettivi.h"
#include "superficie_cc.h"

namespace {

// The cage, as fitted by adatta_gabbia.cpp (run by hand; it prints these
// values): least squares on the axis crossings, the tube, the volume and
// the area, with every point off the axes inside the sphere through the
// axis points.
constexpr Gabbia GABBIA = {
    0.560943, 0.569066, 2.99754,  1.03323, 2.35499,  0.456145, 1.73253,
    3.76856,  3.15502,  0.763489, 2.44697, 0.272966, 4.89371,  1.60971,
};

// The finest net fills its arrays: 1084 points, 1088 quads.
constexpr int NUM_PUNTI = PUNTI_MAX;
constexpr int NUM_TRIANGOLI = 2 * QUAD_MAX;

// A failed check stops the generator with its message, before anything
// is written.
__attribute__((format(printf, 2, 3))) void controlla(bool vero,
                                                     const char *formato, ...) {
  if (vero) return;
  std::va_list argomenti;
  va_start(argomenti, formato);
  std::vfprintf(stderr, formato, argomenti);
  va_end(argomenti);
  std::fputc('\n', stderr);
  std::exit(1);
}

// ---------------------------------------------------------------------------
// The symmetry group of the two rings: the mirrors in x, y and z and the
// swap of x and y (which with them gives the quarter turns), 16 elements.
// Element e swaps x and y when it holds SCAMBIA_XY, then flips x, y, z when
// it holds SPECCHIO_X, SPECCHIO_Y, SPECCHIO_Z; 0 is the identity.

enum Simmetria : int {
  SPECCHIO_Z = 1,
  SPECCHIO_Y = 2,
  SPECCHIO_X = 4,
  SCAMBIA_XY = 8,
};
constexpr int NUM_SIMMETRIE = 16;

Vettore applica(int e, const Vettore &v) {
  Vettore r = (e & SCAMBIA_XY) ? Vettore(v.y(), v.x(), v.z()) : v;
  if (e & SPECCHIO_X) r.x() = -r.x();
  if (e & SPECCHIO_Y) r.y() = -r.y();
  if (e & SPECCHIO_Z) r.z() = -r.z();
  return r;
}

Eigen::Matrix3d matrice_simmetria(int e) {
  Eigen::Matrix3d m;
  for (int c = 0; c < 3; c++) m.col(c) = applica(e, Vettore::Unit(c));
  return m;
}

// The point each symmetry carries each point to.
struct Immagini {
  int di[NUM_SIMMETRIE][NUM_PUNTI];
};

Immagini trova_immagini(const Superficie &s) {
  Immagini im;
  for (int e = 0; e < NUM_SIMMETRIE; e++)
    for (int v = 0; v < NUM_PUNTI; v++) {
      const Vettore w = applica(e, s.posizione[v]);
      im.di[e][v] = -1;
      for (int u = 0; u < NUM_PUNTI; u++)
        if ((s.posizione[u] - w).norm() < 1e-9) im.di[e][v] = u;
      controlla(im.di[e][v] >= 0, "point %d has no image under %d", v, e);
    }
  return im;
}

// ---------------------------------------------------------------------------
// Points of the limit surface picked by where they lie.

int piu_vicino(const Superficie &s, const Vettore &bersaglio) {
  int migliore = 0;
  for (int v = 1; v < NUM_PUNTI; v++)
    if ((s.posizione[v] - bersaglio).norm() <
        (s.posizione[migliore] - bersaglio).norm())
      migliore = v;
  return migliore;
}

// The point of the surface farthest along direction d (on an axis).
int estremo(const Superficie &s, const Vettore &d) {
  int migliore = 0;
  for (int v = 1; v < NUM_PUNTI; v++)
    if (s.posizione[v].dot(d) > s.posizione[migliore].dot(d)) migliore = v;
  return migliore;
}

// The point on the axis along d nearest the centre.
int interno(const Superficie &s, const Vettore &d) {
  int migliore = -1;
  for (int v = 0; v < NUM_PUNTI; v++) {
    const Vettore p = s.posizione[v];
    if ((p - p.dot(d) * d).norm() > 1e-9 || p.dot(d) <= 0) continue;
    if (migliore < 0 || p.dot(d) < s.posizione[migliore].dot(d)) migliore = v;
  }
  return migliore;
}

// The widest point of the +x ring's section by z = 0, on the +y side.
int fianco_del_tubo(const Superficie &s) {
  int migliore = -1;
  for (int v = 0; v < NUM_PUNTI; v++) {
    const Vettore p = s.posizione[v];
    if (std::fabs(p.z()) > 1e-9 || p.x() < 1 || p.y() < 0) continue;
    if (migliore < 0 || p.y() > s.posizione[migliore].y()) migliore = v;
  }
  return migliore;
}

// ---------------------------------------------------------------------------
// Rows of the declaration that are fixed in advance.

struct PuntoFisso {
  int id;
  Vettore posizione;
  Vettore normale;
};

// Points placed by the bend, and the ids they take; point 1 is point 0
// mirrored in y and comes with it.
constexpr int NUM_FISSI = 3;
const PuntoFisso PUNTI_FISSI[NUM_FISSI] = {
    {0, {3.87809, -0.509259, 1.87963}, {-0.654012, 0.633382, -0.413637}},
    {4, {4.21875, -0.71875, 0.4375}, {-0.707107, 0.707107, 0}},
    {1083, {0.875, -2.79688, -0.609375}, {-0.895454, -0.398879, -0.197628}},
};

// The outermost points: +z, -z, -y, -x, +y, +x.
constexpr int ID_ESTREMI[6] = {223, 226, 258, 259, 262, 265};
// The first quad gives triangles 0 and 1; the last triangle is fixed too.
constexpr int ID_PRIMO_QUAD[4] = {7, 422, 812, 411};
constexpr int ID_ULTIMO_TRIANGOLO[3] = {498, 174, 811};

// ---------------------------------------------------------------------------
// The targets of the bend. Around each chosen point c it adds a
// displacement w(q) (a + B (q - c) / R), w a Wendland bump of radius R (the
// compactly supported C2 function (1 - s)^4 (4 s + 1) of s = |q - c| / R);
// the sum over the symmetry group of its images keeps every symmetry
// exact. A target may require some coordinates of its point, and may turn
// the tangent plane there to a normal.

enum Componenti : int {
  NESSUNA_COMPONENTE = 0,
  COMPONENTE_X = 1,
  COMPONENTE_Y = 2,
  COMPONENTE_Z = 4,
  OGNI_COMPONENTE = 7,
};

struct Bersaglio {
  int vertice;
  Vettore centro;  // the point on the limit surface, the bump's centre
  double raggio;
  int componenti;  // the required coordinates, bit c for coordinate c
  Vettore posizione;
  bool con_normale;  // also turn the tangent plane to this normal
  Vettore normale;
};

constexpr int BERSAGLI_MAX = 16;

struct Bersagli {
  Bersaglio b[BERSAGLI_MAX];
  int n;
  int vertice_x, vertice_z;      // the outermost points on +x and +z
  int vertice_fisso[NUM_FISSI];  // become the fixed rows
};

// Bumps that carry a point onto a position with a normal reach 0.8 around
// it: wide enough to bend gently, narrow enough to keep the outline inside
// the sphere through the axis points. Those that pin a single coordinate
// (extents, opening, tube) reach 0.6, so they stay off the others' points.
// The free bumps reach 1.2. All three radii are chosen values, not
// derived ones.
constexpr double RAGGIO_RIGA = 0.8;
constexpr double RAGGIO_MISURA = 0.6;
constexpr double RAGGIO_LIBERO = 1.2;

// Free bumps, bound by no point, give the volume and the area room. Their
// spots are chosen by hand; no rule gives them. They lie on the outer top
// of the +x ring, on the inner side of its opening, on its +y flank and on
// the junction's top over the diagonal x = y, and the symmetry copies them
// to the rest. Each bump is centred on the point of the limit surface
// nearest its spot, which lies up to 0.5 away: only that point matters.
const Vettore SPOT_LIBERI[] = {
    {2.95, 0, 2.25}, {2.0, 0, 0.8}, {2.45, 0.96, 1.41}, {0.8, 0.8, 2.0}};

Bersaglio &aggiungi_bersaglio(Bersagli &t, const Superficie &s, int v,
                              const Vettore &p, int componenti, double raggio) {
  controlla(t.n < BERSAGLI_MAX, "too many bumps");
  Bersaglio &nuovo = t.b[t.n++];
  nuovo.vertice = v;
  nuovo.centro = s.posizione[v];
  nuovo.raggio = raggio;
  nuovo.componenti = componenti;
  nuovo.posizione = p;
  nuovo.con_normale = false;
  return nuovo;
}

Bersagli scegli_bersagli(const Superficie &s) {
  Bersagli t;
  t.n = 0;
  t.vertice_x = estremo(s, Vettore::UnitX());
  t.vertice_z = estremo(s, Vettore::UnitZ());
  aggiungi_bersaglio(t, s, t.vertice_x, Vettore(OBIETTIVI.estremo_xy, 0, 0),
                     COMPONENTE_X, RAGGIO_MISURA);
  aggiungi_bersaglio(t, s, t.vertice_z, Vettore(0, 0, OBIETTIVI.estremo_z),
                     COMPONENTE_Z, RAGGIO_MISURA);
  aggiungi_bersaglio(t, s, interno(s, Vettore::UnitX()),
                     Vettore(OBIETTIVI.apertura, 0, 0), COMPONENTE_X,
                     RAGGIO_MISURA);
  aggiungi_bersaglio(t, s, interno(s, Vettore::UnitZ()),
                     Vettore(0, 0, OBIETTIVI.altezza_apertura), COMPONENTE_Z,
                     RAGGIO_MISURA);
  aggiungi_bersaglio(t, s, fianco_del_tubo(s), Vettore(0, OBIETTIVI.tubo, 0),
                     COMPONENTE_Y, RAGGIO_MISURA);
  for (const Vettore &l : SPOT_LIBERI)
    aggiungi_bersaglio(t, s, piu_vicino(s, l), l, NESSUNA_COMPONENTE,
                       RAGGIO_LIBERO);
  for (int k = 0; k < NUM_FISSI; k++) {
    const PuntoFisso &f = PUNTI_FISSI[k];
    t.vertice_fisso[k] = piu_vicino(s, f.posizione);
    Bersaglio &riga = aggiungi_bersaglio(t, s, t.vertice_fisso[k], f.posizione,
                                         OGNI_COMPONENTE, RAGGIO_RIGA);
    riga.con_normale = true;
    riga.normale = f.normale;
  }
  return t;
}

// ---------------------------------------------------------------------------
// The bend: the unknowns a and B of every bump, the least-norm solution of
// the targets' conditions.

constexpr int INCOGNITE_BUMP = 12;
constexpr int INCOGNITE_MAX = BERSAGLI_MAX * INCOGNITE_BUMP;

struct Piega {
  double incognita[INCOGNITE_MAX];
};

// The bump of radius r and its gradient at offset q from its centre.
double wendland(const Vettore &q, double r, Vettore &gradiente) {
  const double s = q.norm() / r;
  if (s >= 1) {
    gradiente.setZero();
    return 0;
  }
  gradiente = -20 * std::pow(1 - s, 3) / (r * r) * q;
  return std::pow(1 - s, 4) * (4 * s + 1);
}

// Displacement and its Jacobian at p, for the unknowns in u.
void piega(const Bersagli &t, const double *u, const Vettore &p, Vettore &d,
           Eigen::Matrix3d &j) {
  d.setZero();
  j.setZero();
  for (int b = 0; b < t.n; b++) {
    const double *x = u + b * INCOGNITE_BUMP;
    bool nullo = true;
    for (int k = 0; k < INCOGNITE_BUMP; k++) nullo = nullo && x[k] == 0;
    if (nullo) continue;
    const Vettore a(x[0], x[1], x[2]);
    const Eigen::Matrix3d m =
        Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>(x + 3);
    const Vettore c = t.b[b].centro;
    const double r = t.b[b].raggio;
    for (int e = 0; e < NUM_SIMMETRIE; e++) {
      const Eigen::Matrix3d g = matrice_simmetria(e);
      const Vettore q = g.transpose() * p - c;
      Vettore grad;
      const double w = wendland(q, r, grad);
      if (w == 0) continue;
      const Vettore lineare = a + m * q / r;
      d += g * (w * lineare);
      j += g * (lineare * grad.transpose() + w * m / r) * g.transpose();
    }
  }
}

// The unknowns that are all zero but for a one at k.
void unita(int k, int n, double *u) {
  for (int i = 0; i < n; i++) u[i] = (i == k) ? 1 : 0;
}

// The conditions of every target as rows A u = b (they are linear in u).
// The tangent planes are those of the limit surface s.
void condizioni(const Bersagli &t, const Superficie &s, Eigen::MatrixXd &a,
                Eigen::VectorXd &b) {
  const int n = t.n * INCOGNITE_BUMP;
  int righe = 0;
  for (int k = 0; k < t.n; k++) {
    for (int c = 0; c < 3; c++) righe += (t.b[k].componenti >> c) & 1;
    righe += t.b[k].con_normale ? 2 : 0;
  }
  a.setZero(righe, n);
  b.setZero(righe);
  double u[INCOGNITE_MAX];
  for (int k = 0; k <= n; k++) {
    // Column k from the unit vector k; k == n gives the constant part.
    unita(k, n, u);
    int riga = 0;
    for (int i = 0; i < t.n; i++) {
      const Bersaglio &bs = t.b[i];
      const Vettore p = bs.centro;
      Vettore d;
      Eigen::Matrix3d j;
      piega(t, u, p, d, j);
      for (int c = 0; c < 3; c++)
        if (bs.componenti & (1 << c)) {
          if (k < n)
            a(riga, k) = d[c];
          else
            b(riga) = bs.posizione[c] - p[c];
          riga++;
        }
      if (bs.con_normale) {
        // The bent tangent plane must be perpendicular to the target.
        const Vettore nn = s.normale[bs.vertice];
        const Vettore t1 = nn.unitOrthogonal(), t2 = nn.cross(t1);
        for (const Vettore &tg : {t1, t2}) {
          if (k < n)
            a(riga, k) = bs.normale.dot(j * tg);
          else
            b(riga) = -bs.normale.dot(tg);
          riga++;
        }
      }
    }
  }
}

// How a quad net is cut into triangles: quad f gives triangles 2 f and
// 2 f + 1, cut the other way where girato[f].
struct Taglio {
  bool girato[QUAD_MAX];
  int triangolo[NUM_TRIANGOLI][3];
};

// Every quad cut the same way: the cut before the surface has chosen one.
Taglio taglio_naturale(const Rete &r) {
  Taglio t;
  for (int f = 0; f < r.nquad; f++) t.girato[f] = false;
  triangoli(r, t.girato, t.triangolo);
  return t;
}

// Volume and area are not linear in the unknowns: a few Newton steps,
// each adding their linearised conditions to the exact ones, on the
// triangles of the given cut.
constexpr int PASSI_NEWTON = 4;

Piega calcola_piega(const Bersagli &t, const Superficie &s,
                    const Taglio &taglio) {
  Eigen::MatrixXd a;
  Eigen::VectorXd b;
  condizioni(t, s, a, b);
  const int n = t.n * INCOGNITE_BUMP;
  // Every displacement is linear in the unknowns: column k moves the points
  // by the bend of unit vector k.
  Eigen::MatrixXd sposta(3 * NUM_PUNTI, n);
  Eigen::VectorXd p0(3 * NUM_PUNTI);
  double u1[INCOGNITE_MAX];
  for (int k = 0; k < n; k++) {
    unita(k, n, u1);
    for (int v = 0; v < NUM_PUNTI; v++) {
      Vettore d;
      Eigen::Matrix3d j;
      piega(t, u1, s.posizione[v], d, j);
      sposta.block<3, 1>(3 * v, k) = d;
    }
  }
  for (int v = 0; v < NUM_PUNTI; v++) p0.segment<3>(3 * v) = s.posizione[v];
  Eigen::VectorXd u = a.completeOrthogonalDecomposition().solve(b);
  Eigen::MatrixXd a2(a.rows() + 2, n);
  Eigen::VectorXd b2(a.rows() + 2);
  a2.topRows(a.rows()) = a;
  b2.head(a.rows()) = b;
  for (int passo = 0; passo < PASSI_NEWTON; passo++) {
    const Eigen::VectorXd q = p0 + sposta * u;
    Vettore p[NUM_PUNTI], g_volume[NUM_PUNTI], g_area[NUM_PUNTI];
    for (int v = 0; v < NUM_PUNTI; v++) {
      p[v] = q.segment<3>(3 * v);
      g_volume[v] = g_area[v] = Vettore::Zero();
    }
    const VolumeArea m =
        volume_e_area(p, taglio.triangolo, NUM_TRIANGOLI, g_volume, g_area);
    std::fprintf(stderr, "bend step %d: volume %.5f area %.5f\n", passo,
                 m.volume, m.area);
    Eigen::VectorXd gv(3 * NUM_PUNTI), ga(3 * NUM_PUNTI);
    for (int v = 0; v < NUM_PUNTI; v++) {
      gv.segment<3>(3 * v) = g_volume[v];
      ga.segment<3>(3 * v) = g_area[v];
    }
    a2.row(a.rows()) = gv.transpose() * sposta;
    a2.row(a.rows() + 1) = ga.transpose() * sposta;
    b2[a.rows()] = OBIETTIVI.volume - m.volume + a2.row(a.rows()).dot(u);
    b2[a.rows() + 1] = OBIETTIVI.area - m.area + a2.row(a.rows() + 1).dot(u);
    u = a2.completeOrthogonalDecomposition().solve(b2);
  }
  std::fprintf(stderr, "bend: %d conditions, residual %.3g\n", int(a.rows()),
               (a * u - b).norm());
  Piega piegatura;
  for (int i = 0; i < INCOGNITE_MAX; i++)
    piegatura.incognita[i] = i < u.size() ? u[i] : 0;
  return piegatura;
}

// Below this determinant of its Jacobian the bend is taken to fold space
// near a point. The floor is a chosen safety margin, not a derived one:
// any positive floor rejects a fold, and 0.2 also rejects a bend that
// squeezes space five-fold; the bend kept here stays above 0.76.
constexpr double DETERMINANTE_MINIMO = 0.2;

// The limit surface s carried by the bend; its normals follow the inverse
// transpose of the bend's Jacobian.
Superficie applica_piega(const Bersagli &t, const Superficie &s,
                         const Piega &p) {
  Superficie piegata;
  double massimo = 0, lungo_normale = 0;
  for (int v = 0; v < NUM_PUNTI; v++) {
    Vettore d;
    Eigen::Matrix3d j;
    piega(t, p.incognita, s.posizione[v], d, j);
    piegata.posizione[v] = s.posizione[v] + d;
    massimo = std::fmax(massimo, d.norm());
    lungo_normale = std::fmax(lungo_normale, std::fabs(d.dot(s.normale[v])));
    const Eigen::Matrix3d jj = Eigen::Matrix3d::Identity() + j;
    controlla(jj.determinant() > DETERMINANTE_MINIMO,
              "the bend folds space at point %d", v);
    piegata.normale[v] = (jj.inverse().transpose() * s.normale[v]).normalized();
  }
  std::fprintf(stderr, "bend: largest move %.4f, %.4f along the normal\n",
               massimo, lungo_normale);
  return piegata;
}

// ---------------------------------------------------------------------------
// Rounding to the declared digits.

// Every declared number: six significant digits at most, as %g writes
// them. A value below 1e-4 would come out in exponent form, which the
// compiler reads the same; no written value is that small but zero.
void formatta(double x, char (&testo)[32]) {
  std::snprintf(testo, sizeof testo, "%.6g", x);
}

// Below this a computed value is the rounding noise of an exact zero.
constexpr double RUMORE = 1e-12;

double arrotonda(double x) {
  if (std::fabs(x) < RUMORE) return 0;
  char testo[32];
  formatta(x, testo);
  return std::strtod(testo, nullptr);
}

// One unit in the last written digit of x (x already rounded).
double ultima_cifra(double x) {
  if (x == 0) return 0;
  return std::pow(10.0, std::floor(std::log10(std::fabs(x)) + 1e-12) - 5);
}

// The written x, y, z, nx, ny, nz of every point.
struct Valori {
  double di[NUM_PUNTI][6];
  int normali_ritoccate;  // orbits whose normal digits were moved
};

Vettore scritto(const Valori &w, int v, int da) {
  return Vettore(w.di[v][da], w.di[v][da + 1], w.di[v][da + 2]);
}

// The symmetries that keep a point where it is.
struct Stabili {
  int e[NUM_SIMMETRIE];
  int n;
};

bool invariante(const Vettore &v, const Stabili &st) {
  for (int k = 0; k < st.n; k++)
    if (applica(st.e[k], v) != v) return false;
  return true;
}

// A declared normal's length must be 1 to six digits.
bool unitaria(const Vettore &v) {
  return v.norm() >= 0.9999995 && v.norm() <= 1.0000006;
}

// Rounding each component on its own can leave the length outside the
// sixth digit; the last digits are then moved, least change first, keeping
// zeros and the point's own symmetries.
Vettore normale_unitaria(const Vettore &n, const Stabili &st, int &ritoccate) {
  const Vettore r(arrotonda(n.x()), arrotonda(n.y()), arrotonda(n.z()));
  if (unitaria(r)) return r;
  ritoccate++;
  Vettore migliore = r;
  for (int k = 0; k < 27; k++) {
    const int passo[3] = {k % 3 - 1, k / 3 % 3 - 1, k / 9 - 1};
    Vettore c;
    for (int i = 0; i < 3; i++)
      c[i] = arrotonda(r[i] + passo[i] * ultima_cifra(r[i]));
    if (!invariante(c, st)) continue;
    if (std::fabs(c.norm() - 1) < std::fabs(migliore.norm() - 1)) migliore = c;
  }
  controlla(unitaria(migliore), "no digits give a unit normal");
  return migliore;
}

// Rounds one point of every symmetry orbit of the bent surface and writes
// the others as its exact mirror images, so the written digits are
// symmetric too.
Valori arrotonda_punti(const Superficie &s, const Immagini &im,
                       const Bersagli &t) {
  Valori w;
  w.normali_ritoccate = 0;
  bool fatto[NUM_PUNTI] = {};
  // The fixed rows go first, so that their orbits are written from them.
  for (int i = -NUM_FISSI; i < NUM_PUNTI; i++) {
    const int v = i < 0 ? t.vertice_fisso[NUM_FISSI + i] : i;
    if (fatto[v]) continue;
    Stabili st;
    st.n = 0;
    for (int e = 0; e < NUM_SIMMETRIE; e++)
      if (im.di[e][v] == v) st.e[st.n++] = e;
    Vettore p = Vettore::Zero(), n = Vettore::Zero();
    for (int k = 0; k < st.n; k++) {
      p += applica(st.e[k], s.posizione[v]);
      n += applica(st.e[k], s.normale[v]);
    }
    p = Vettore(arrotonda(p.x() / st.n), arrotonda(p.y() / st.n),
                arrotonda(p.z() / st.n));
    n = normale_unitaria(n.normalized(), st, w.normali_ritoccate);
    for (int k = 0; k < NUM_FISSI; k++)
      if (t.vertice_fisso[k] == v) {
        // The bend turned the normal onto the row's own; keep its digits.
        controlla((n - PUNTI_FISSI[k].normale).norm() <= 2e-6 &&
                      p == PUNTI_FISSI[k].posizione,
                  "the bend missed the row of point %d", PUNTI_FISSI[k].id);
        n = PUNTI_FISSI[k].normale;
      }
    controlla(invariante(p, st) && invariante(n, st),
              "point %d lost its symmetry", v);
    for (int e = 0; e < NUM_SIMMETRIE; e++) {
      const int u = im.di[e][v];
      const Vettore pu = applica(e, p), nu = applica(e, n);
      for (int c = 0; c < 3; c++) {
        // + 0.0 turns -0 into 0: no zero is stored or written as -0.
        w.di[u][c] = pu[c] + 0.0;
        w.di[u][3 + c] = nu[c] + 0.0;
      }
      fatto[u] = true;
    }
  }
  return w;
}

// ---------------------------------------------------------------------------
// Triangles.

// Cosine between a triangle's right-hand normal and the sum of its
// corners' normals.
double coseno(const Valori &w, const int *t) {
  const Vettore a = scritto(w, t[0], 0), b = scritto(w, t[1], 0),
                c = scritto(w, t[2], 0);
  const Vettore f = (b - a).cross(c - a);
  const Vettore s =
      scritto(w, t[0], 3) + scritto(w, t[1], 3) + scritto(w, t[2], 3);
  return f.dot(s) / (f.norm() * s.norm());
}

double coseno_quad(const Valori &w, const int *q, bool gira) {
  int t[2][3];
  taglia(q, gira, t);
  return std::fmin(coseno(w, t[0]), coseno(w, t[1]));
}

// The natural cut runs all diagonals of a smooth patch the same way; a quad
// is cut the other way only where that keeps its triangles closer to the
// corner normals.
constexpr double COSENO_DA_GIRARE = 0.975;

// Points that are corners of six triangles. Cutting an isolated quad the
// other way takes four points off six (its old diagonal's ends lose a
// triangle, the new one's gain one); a few such quads, spread over the
// surface and sharing no point with any other quad cut the other way,
// bring the count to this.
constexpr int GRADO_SEI = 840;
constexpr int PASSO_SPARSO = 37;  // coprime to the 1088 quads

void gradi(const Rete &r, const bool *girato, int *grado) {
  for (int v = 0; v < NUM_PUNTI; v++) grado[v] = 0;
  for (int f = 0; f < r.nquad; f++) {
    int t[2][3];
    taglia(r.q[f], girato[f], t);
    for (const auto &tt : t)
      for (int v : tt) grado[v]++;
  }
}

void sfoltisci_grado_sei(const Rete &r, const Valori &w, bool *girato) {
  int grado[NUM_PUNTI];
  bool toccato[NUM_PUNTI] = {};  // a corner of a quad cut the other way
  gradi(r, girato, grado);
  int sei = 0;
  for (int v = 0; v < NUM_PUNTI; v++) sei += grado[v] == 6;
  for (int f = 0; f < r.nquad; f++)
    if (girato[f])
      for (int k = 0; k < 4; k++) toccato[r.q[f][k]] = true;
  for (int k = 0; k < r.nquad && sei > GRADO_SEI; k++) {
    const int f = k * PASSO_SPARSO % r.nquad;
    const int *q = r.q[f];
    bool libero = !girato[f];
    for (int c = 0; c < 4; c++) libero = libero && !toccato[q[c]];
    if (!libero || coseno_quad(w, q, true) < COSENO_DA_GIRARE) continue;
    // The natural cut's diagonal is q1-q3; the other one is q0-q2.
    int dopo[4];
    for (int c = 0; c < 4; c++) dopo[c] = grado[q[c]] + (c % 2 ? -1 : 1);
    int cambio = 0;
    for (int c = 0; c < 4; c++) cambio += (dopo[c] == 6) - (grado[q[c]] == 6);
    if (cambio >= 0 || sei + cambio < GRADO_SEI) continue;
    girato[f] = true;
    sei += cambio;
    for (int c = 0; c < 4; c++) {
      grado[q[c]] = dopo[c];
      toccato[q[c]] = true;
    }
  }
}

// The cut that the rounded surface w chooses.
Taglio triangola(const Rete &r, const Valori &w) {
  Taglio t;
  for (int f = 0; f < r.nquad; f++) {
    const int *q = r.q[f];
    t.girato[f] = coseno_quad(w, q, false) < COSENO_DA_GIRARE &&
                  coseno_quad(w, q, true) > coseno_quad(w, q, false);
  }
  sfoltisci_grado_sei(r, w, t.girato);
  triangoli(r, t.girato, t.triangolo);
  return t;
}

// ---------------------------------------------------------------------------
// One pass of the bend: bent with the cut it is given, rounded, and cut
// anew. The cut depends on the bent surface and the volume and area on the
// cut, so the first pass takes the natural cut and the second the cut the
// first one chose.

struct Passo {
  Superficie piegata;
  Valori valori;
  Taglio taglio;
};

Passo piega_e_taglia(const Rete &r, const Superficie &liscia,
                     const Immagini &im, const Bersagli &t,
                     const Taglio &taglio) {
  Passo passo;
  passo.piegata = applica_piega(t, liscia, calcola_piega(t, liscia, taglio));
  passo.valori = arrotonda_punti(passo.piegata, im, t);
  passo.taglio = triangola(r, passo.valori);
  return passo;
}

// ---------------------------------------------------------------------------
// Ids. The points keep the order of the subdivision (old points, edge
// points, quad points) except those whose ids are fixed, which swap places
// with the point that held their id.

struct Ids {
  int id_di[NUM_PUNTI];  // written id of every point
  int punto_con_id[NUM_PUNTI];
  int fissato[NUM_PUNTI];  // the points whose ids are fixed so far
  int nfissati;
};

void fissa_id(Ids &ids, int v, int id) {
  for (int k = 0; k < ids.nfissati; k++)
    controlla(ids.fissato[k] != v, "point %d would need two ids", v);
  ids.fissato[ids.nfissati++] = v;
  const int altro = ids.punto_con_id[id], vecchio = ids.id_di[v];
  ids.punto_con_id[vecchio] = altro;
  ids.id_di[altro] = vecchio;
  ids.punto_con_id[id] = v;
  ids.id_di[v] = id;
}

Ids numera(const Bersagli &t, const Immagini &im, const Taglio &taglio) {
  Ids ids;
  ids.nfissati = 0;
  for (int v = 0; v < NUM_PUNTI; v++) ids.id_di[v] = ids.punto_con_id[v] = v;
  fissa_id(ids, t.vertice_fisso[0], PUNTI_FISSI[0].id);
  fissa_id(ids, im.di[SPECCHIO_Y][t.vertice_fisso[0]], 1);
  fissa_id(ids, t.vertice_fisso[1], PUNTI_FISSI[1].id);
  fissa_id(ids, t.vertice_fisso[2], PUNTI_FISSI[2].id);
  fissa_id(ids, t.vertice_z, ID_ESTREMI[0]);
  fissa_id(ids, im.di[SPECCHIO_Z][t.vertice_z], ID_ESTREMI[1]);
  fissa_id(ids, im.di[SCAMBIA_XY | SPECCHIO_Y][t.vertice_x], ID_ESTREMI[2]);
  fissa_id(ids, im.di[SPECCHIO_X][t.vertice_x], ID_ESTREMI[3]);
  fissa_id(ids, im.di[SCAMBIA_XY][t.vertice_x], ID_ESTREMI[4]);
  fissa_id(ids, t.vertice_x, ID_ESTREMI[5]);
  // Triangles 0 and 1 are (q0, q1, q3) and (q1, q2, q3) of the first quad.
  const int *primi = taglio.triangolo[0], *secondi = taglio.triangolo[1];
  fissa_id(ids, primi[0], ID_PRIMO_QUAD[0]);
  fissa_id(ids, primi[1], ID_PRIMO_QUAD[1]);
  fissa_id(ids, secondi[1], ID_PRIMO_QUAD[2]);
  fissa_id(ids, primi[2], ID_PRIMO_QUAD[3]);
  const int *ultimo = taglio.triangolo[NUM_TRIANGOLI - 1];
  for (int k = 0; k < 3; k++) fissa_id(ids, ultimo[k], ID_ULTIMO_TRIANGOLO[k]);
  return ids;
}

// ---------------------------------------------------------------------------
// Checks and figures. The tests check every property from the declared
// store; these stop the generator before it writes a surface that is
// plainly wrong, and report the figures it reached.

// The point of triangle a b c nearest q, as barycentric weights.
Vettore vicino_nel_triangolo(const Vettore &q, const Vettore &a,
                             const Vettore &b, const Vettore &c) {
  const Vettore ab = b - a, ac = c - a, bc = c - b;
  const double d1 = ab.dot(q - a), d2 = ac.dot(q - a);
  const double d3 = ab.dot(q - b), d4 = ac.dot(q - b);
  const double d5 = ab.dot(q - c), d6 = ac.dot(q - c);
  if (d1 <= 0 && d2 <= 0) return Vettore(1, 0, 0);
  if (d3 >= 0 && d4 <= d3) return Vettore(0, 1, 0);
  if (d6 >= 0 && d5 <= d6) return Vettore(0, 0, 1);
  const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6,
               va = d3 * d6 - d5 * d4;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const double t = d1 / (d1 - d3);
    return Vettore(1 - t, t, 0);
  }
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const double t = d2 / (d2 - d6);
    return Vettore(1 - t, 0, t);
  }
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    const double t = bc.dot(q - b) / bc.squaredNorm();
    return Vettore(0, 1 - t, t);
  }
  const double somma = va + vb + vc;
  return Vettore(va / somma, vb / somma, vc / somma);
}

// How far q lies from the limit surface s (its naturally cut triangles),
// and how far the surface's normal there turns from m.
void dal_limite(const Rete &r, const Superficie &s, const Vettore &q,
                const Vettore &m, double &distanza, double &angolo) {
  const Vettore *p = s.posizione, *n = s.normale;
  distanza = 1e9;
  angolo = 0;
  for (int f = 0; f < r.nquad; f++) {
    int t[2][3];
    taglia(r.q[f], false, t);
    for (const auto &tt : t) {
      const Vettore w = vicino_nel_triangolo(q, p[tt[0]], p[tt[1]], p[tt[2]]);
      const Vettore vicino =
          w[0] * p[tt[0]] + w[1] * p[tt[1]] + w[2] * p[tt[2]];
      if ((vicino - q).norm() >= distanza) continue;
      distanza = (vicino - q).norm();
      const Vettore nv = w[0] * n[tt[0]] + w[1] * n[tt[1]] + w[2] * n[tt[2]];
      angolo = std::acos(std::fmin(1, nv.normalized().dot(m.normalized())));
    }
  }
}

bool sull_asse(const Valori &w, int v) {
  int zeri = 0;
  for (int c = 0; c < 3; c++) zeri += w.di[v][c] == 0;
  return zeri == 2;
}

// Rounding to six digits must not make a new extreme: every other point
// keeps this far inside the extents and the sphere.
constexpr double MARGINE = 5e-6;

void controlla_e_riporta(const Rete &r, const Superficie &liscia,
                         const Bersagli &t, const Passo &finale) {
  const Valori &w = finale.valori;
  const int(*triangolo)[3] = finale.taglio.triangolo;
  Vettore punto[NUM_PUNTI];
  for (int v = 0; v < NUM_PUNTI; v++) punto[v] = scritto(w, v, 0);
  double peggiore = 1, lontano = 0;
  for (int f = 0; f < NUM_TRIANGOLI; f++)
    peggiore = std::fmin(peggiore, coseno(w, triangolo[f]));
  const VolumeArea misura = volume_e_area(punto, triangolo, NUM_TRIANGOLI);
  int grado[NUM_PUNTI] = {};
  for (int f = 0; f < NUM_TRIANGOLI; f++)
    for (int k = 0; k < 3; k++) grado[triangolo[f][k]]++;
  int sei = 0, minimo = 99, massimo = 0;
  for (int v = 0; v < NUM_PUNTI; v++) {
    sei += grado[v] == 6;
    minimo = std::min(minimo, grado[v]);
    massimo = std::max(massimo, grado[v]);
    const Vettore p = punto[v];
    controlla(unitaria(scritto(w, v, 3)),
              "the surface fails: a normal is "
              "not unit");
    if (sull_asse(w, v)) continue;
    lontano = std::fmax(lontano, p.norm());
    const double fuori = OBIETTIVI.estremo_xy - MARGINE;
    controlla(std::fabs(p.x()) < fuori && std::fabs(p.y()) < fuori &&
                  p.norm() < fuori,
              "the surface fails: a point reaches the extent or the sphere");
    controlla(std::fabs(p.z()) < OBIETTIVI.estremo_z - MARGINE,
              "the surface fails: a point reaches the top");
  }
  controlla(peggiore >= 0.97,
            "the surface fails: a triangle turns from its corner normals");
  controlla(minimo >= 4 && massimo <= 12,
            "the surface fails: a point has too few or many triangles");
  std::fprintf(stderr,
               "volume %.4f, area %.4f, worst cosine %.5f, %d points of "
               "degree six, degrees %d to %d, farthest point off the axes "
               "%.6f\n",
               misura.volume, misura.area, peggiore, sei, minimo, massimo,
               lontano);
  double angolo_minimo = M_PI;
  for (int f = 0; f < NUM_TRIANGOLI; f++)
    for (int k = 0; k < 3; k++) {
      const int *tr = triangolo[f];
      const Vettore a = punto[tr[k]], b = punto[tr[(k + 1) % 3]],
                    c = punto[tr[(k + 2) % 3]];
      angolo_minimo =
          std::fmin(angolo_minimo,
                    std::acos((b - a).normalized().dot((c - a).normalized())));
    }
  std::fprintf(stderr,
               "smallest angle of a triangle %.1f degrees; last digits moved "
               "in the normals of %d orbits\n",
               angolo_minimo * 180 / M_PI, w.normali_ritoccate);
  for (int k = 0; k < NUM_FISSI; k++) {
    const int v = t.vertice_fisso[k];
    double distanza, angolo;
    dal_limite(r, liscia, PUNTI_FISSI[k].posizione, PUNTI_FISSI[k].normale,
               distanza, angolo);
    std::fprintf(stderr,
                 "point %d: %.4f off the limit surface, whose normal there "
                 "turns %.1f degrees from the row's; its point slid %.4f\n",
                 PUNTI_FISSI[k].id, distanza, angolo * 180 / M_PI,
                 (finale.piegata.posizione[v] - liscia.posizione[v]).norm());
  }
}

// ---------------------------------------------------------------------------
// The declaration.

const char TESTA[] =
    "// The built-in surface: two oval rings of round cross-section, one in\n"
    "// the plane y = 0 and one in the plane x = 0, that cross at right "
    "angles\n"
    "// on the z axis and merge above and below the centre: a closed surface\n"
    "// of genus 3 with 1084 points, each carrying its unit normal, and 2176\n"
    "// triangles, wound and lit towards the inside of the solid.\n"
    "//\n"
    "// Generated by tools/genera_superficie.cpp; do not edit. To regenerate\n"
    "// it from the top of the source tree:\n"
    "//\n"
    "//   cmake --build build --target genera_superficie\n"
    "//   build/tools/genera_superficie src/dichiarazione_poliedro.cpp\n"
    "#include \"dichiarazione_poliedro.h\"\n"
    "\n"
    "#include \"funzioni_inserimento.h\"\n"
    "\n"
    "namespace {\n"
    "\n"
    "constexpr int NUM_PUNTI = 1084;\n"
    "constexpr int NUM_TRIANGOLI = 2176;\n"
    "\n"
    "// clang-format off\n"
    "// x, y, z and nx, ny, nz of every point, in id order.\n"
    "constexpr double PUNTI[NUM_PUNTI][6] = {\n";

const char MEZZO[] =
    "};\n"
    "\n"
    "// The corners of every triangle, in winding order.\n"
    "constexpr int TRIANGOLI[NUM_TRIANGOLI][3] = {\n";

const char CODA[] =
    "};\n"
    "// clang-format on\n"
    "\n"
    "}  // namespace\n"
    "\n"
    "void inizializza_poliedro(void) {\n"
    "  for (int i = 0; i < NUM_PUNTI; i++) {\n"
    "    const double *p = PUNTI[i];\n"
    "    creapunto(0, i, p[0], p[1], p[2], p[3], p[4], p[5]);\n"
    "  }\n"
    "  // The builder takes the corner ids as doubles holding whole numbers.\n"
    "  for (int f = 0; f < NUM_TRIANGOLI; f++) {\n"
    "    const int *t = TRIANGOLI[f];\n"
    "    creafaccia3(0, f, double(t[0]), double(t[1]), double(t[2]), 'g');\n"
    "  }\n"
    "  creapoliedro(0, NUM_PUNTI, NUM_TRIANGOLI, 1);\n"
    "}\n";

bool scrivi(const char *percorso, const Valori &w, const Taglio &taglio,
            const Ids &ids) {
  std::FILE *f = std::fopen(percorso, "w");
  if (!f) return false;
  std::fputs(TESTA, f);
  for (int id = 0; id < NUM_PUNTI; id++) {
    const int v = ids.punto_con_id[id];
    std::fputs("    {", f);
    for (int c = 0; c < 6; c++) {
      char testo[32];
      formatta(w.di[v][c], testo);
      std::fprintf(f, c ? ", %s" : "%s", testo);
    }
    std::fputs("},\n", f);
  }
  std::fputs(MEZZO, f);
  for (const int *t : taglio.triangolo)
    std::fprintf(f, "    {%d, %d, %d},\n", ids.id_di[t[0]], ids.id_di[t[1]],
                 ids.id_di[t[2]]);
  std::fputs(CODA, f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  const Rete rete = rete_fine(GABBIA);
  const Superficie liscia = limite(rete);
  const Immagini immagini = trova_immagini(liscia);
  const Bersagli bersagli = scegli_bersagli(liscia);
  const Passo primo =
      piega_e_taglia(rete, liscia, immagini, bersagli, taglio_naturale(rete));
  const Passo finale =
      piega_e_taglia(rete, liscia, immagini, bersagli, primo.taglio);
  const Ids ids = numera(bersagli, immagini, finale.taglio);
  controlla_e_riporta(rete, liscia, bersagli, finale);
  return scrivi(argv[1], finale.valori, finale.taglio, ids) ? 0 : 1;
}
