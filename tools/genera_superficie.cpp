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
#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

constexpr int NUM_PUNTI = 1084;
constexpr int NUM_TRIANGOLI = 2176;

// ---------------------------------------------------------------------------
// The symmetry group of the two rings: the mirrors in x, y and z and the
// swap of x and y (which with them gives the quarter turns), 16 elements.
// Element e swaps x and y when e & 8, then flips x, y, z when e & 4, 2, 1.

constexpr int NUM_SIMMETRIE = 16;

Vettore applica(int e, const Vettore &v) {
  Vettore r = (e & 8) ? Vettore(v.y(), v.x(), v.z()) : v;
  if (e & 4) r.x() = -r.x();
  if (e & 2) r.y() = -r.y();
  if (e & 1) r.z() = -r.z();
  return r;
}

Eigen::Matrix3d matrice_simmetria(int e) {
  Eigen::Matrix3d m;
  for (int c = 0; c < 3; c++) m.col(c) = applica(e, Vettore::Unit(c));
  return m;
}

// ---------------------------------------------------------------------------
// The surface being built.

Rete gabbia, livello1, livello2;
Vettore posizione[NUM_PUNTI];  // on the limit surface, then bent
Vettore normale[NUM_PUNTI];
int immagine[NUM_SIMMETRIE][NUM_PUNTI];  // the point symmetry e carries v to

void trova_immagini() {
  for (int e = 0; e < NUM_SIMMETRIE; e++)
    for (int v = 0; v < NUM_PUNTI; v++) {
      const Vettore w = applica(e, posizione[v]);
      immagine[e][v] = -1;
      for (int u = 0; u < NUM_PUNTI; u++)
        if ((posizione[u] - w).norm() < 1e-9) immagine[e][v] = u;
      if (immagine[e][v] < 0) {
        std::fprintf(stderr, "point %d has no image under %d\n", v, e);
        std::exit(1);
      }
    }
}

int piu_vicino(const Vettore &bersaglio) {
  int migliore = 0;
  for (int v = 1; v < NUM_PUNTI; v++)
    if ((posizione[v] - bersaglio).norm() <
        (posizione[migliore] - bersaglio).norm())
      migliore = v;
  return migliore;
}

// The point of the surface farthest along direction d (on an axis).
int estremo(const Vettore &d) {
  int migliore = 0;
  for (int v = 1; v < NUM_PUNTI; v++)
    if (posizione[v].dot(d) > posizione[migliore].dot(d)) migliore = v;
  return migliore;
}

// The point on the axis along d nearest the centre.
int interno(const Vettore &d) {
  int migliore = -1;
  for (int v = 0; v < NUM_PUNTI; v++) {
    const Vettore p = posizione[v];
    if ((p - p.dot(d) * d).norm() > 1e-9 || p.dot(d) <= 0) continue;
    if (migliore < 0 || p.dot(d) < posizione[migliore].dot(d)) migliore = v;
  }
  return migliore;
}

// ---------------------------------------------------------------------------
// The bend of space. Around each chosen point c it adds a displacement
// w(q) (a + B (q - c) / R), w a Wendland bump of radius R; the sum over the
// symmetry group of its images keeps every symmetry exact. The unknowns a
// and B of every bump are the least-norm solution of the conditions below.

struct Bersaglio {
  int vertice;
  Vettore posizione;
  bool con_normale;  // also turn the tangent plane to this normal
  Vettore normale;
  int componenti;  // bit c: the c-th coordinate is required
};

constexpr int BERSAGLI_MAX = 16;
constexpr int INCOGNITE_BUMP = 12;
Bersaglio bersaglio[BERSAGLI_MAX];
int nbersagli = 0;
double raggio_bump[BERSAGLI_MAX];
double incognita[BERSAGLI_MAX * INCOGNITE_BUMP];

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
void piega(const double *u, const Vettore &p, Vettore &d, Eigen::Matrix3d &j) {
  d.setZero();
  j.setZero();
  for (int b = 0; b < nbersagli; b++) {
    const double *x = u + b * INCOGNITE_BUMP;
    bool nullo = true;
    for (int k = 0; k < INCOGNITE_BUMP; k++) nullo = nullo && x[k] == 0;
    if (nullo) continue;
    const Vettore a(x[0], x[1], x[2]);
    const Eigen::Matrix3d m =
        Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>(x + 3);
    const Vettore c = posizione[bersaglio[b].vertice];
    const double r = raggio_bump[b];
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

// The conditions of every target as rows A u = b (they are linear in u).
int condizioni(Eigen::MatrixXd &a, Eigen::VectorXd &b) {
  const int n = nbersagli * INCOGNITE_BUMP;
  int righe = 0;
  for (int t = 0; t < nbersagli; t++) {
    for (int c = 0; c < 3; c++) righe += (bersaglio[t].componenti >> c) & 1;
    righe += bersaglio[t].con_normale ? 2 : 0;
  }
  a.setZero(righe, n);
  b.setZero(righe);
  static double u[BERSAGLI_MAX * INCOGNITE_BUMP];
  for (int k = 0; k <= n; k++) {
    // Column k from the unit vector k; k == n gives the constant part.
    for (int i = 0; i < n; i++) u[i] = (i == k) ? 1 : 0;
    int riga = 0;
    for (int t = 0; t < nbersagli; t++) {
      const Bersaglio &s = bersaglio[t];
      const Vettore p = posizione[s.vertice];
      Vettore d;
      Eigen::Matrix3d j;
      piega(u, p, d, j);
      for (int c = 0; c < 3; c++)
        if (s.componenti & (1 << c)) {
          if (k < n)
            a(riga, k) = d[c];
          else
            b(riga) = s.posizione[c] - p[c];
          riga++;
        }
      if (s.con_normale) {
        // The bent tangent plane must be perpendicular to the target.
        const Vettore nn = normale[s.vertice];
        const Vettore t1 = nn.unitOrthogonal(), t2 = nn.cross(t1);
        for (const Vettore &tg : {t1, t2}) {
          if (k < n)
            a(riga, k) = s.normale.dot(j * tg);
          else
            b(riga) = -s.normale.dot(tg);
          riga++;
        }
      }
    }
  }
  return righe;
}

// Each quad (a, b, c, d) is cut into (a, b, d) and (b, c, d); a quad cut
// the other way is first turned to (b, c, d, a).
int triangolo[NUM_TRIANGOLI][3];
bool girato[QUAD_MAX];

void taglia(const int *q, bool gira, int t[2][3]) {
  const int s = gira ? 1 : 0;
  const int a = q[s], b = q[(s + 1) % 4], c = q[(s + 2) % 4],
            d = q[(s + 3) % 4];
  t[0][0] = a;
  t[0][1] = b;
  t[0][2] = d;
  t[1][0] = b;
  t[1][1] = c;
  t[1][2] = d;
}

// Volume and area of the net's triangles, each quad cut as it was last,
// and their gradients with respect to every point's position.
void volume_e_area(const Eigen::VectorXd &p, double &volume, double &area,
                   Eigen::VectorXd &g_volume, Eigen::VectorXd &g_area) {
  volume = area = 0;
  g_volume.setZero(p.size());
  g_area.setZero(p.size());
  for (int f = 0; f < livello2.nquad; f++) {
    const int *q = livello2.q[f];
    int tri[2][3];
    taglia(q, girato[f], tri);
    for (const auto &t : tri) {
      const Vettore a = p.segment<3>(3 * t[0]), b = p.segment<3>(3 * t[1]),
                    c = p.segment<3>(3 * t[2]);
      // Wound inwards: the enclosed volume is minus the signed one.
      volume -= a.dot(b.cross(c)) / 6;
      g_volume.segment<3>(3 * t[0]) -= b.cross(c) / 6;
      g_volume.segment<3>(3 * t[1]) -= c.cross(a) / 6;
      g_volume.segment<3>(3 * t[2]) -= a.cross(b) / 6;
      const Vettore n = (b - a).cross(c - a);
      area += n.norm() / 2;
      const Vettore m = n.normalized();
      g_area.segment<3>(3 * t[0]) += (b - c).cross(m) / 2;
      g_area.segment<3>(3 * t[1]) += (c - a).cross(m) / 2;
      g_area.segment<3>(3 * t[2]) += (a - b).cross(m) / 2;
    }
  }
}

// Volume and area are not linear in the unknowns: a few Newton steps,
// each adding their linearised conditions to the exact ones.
constexpr double VOLUME = 106.44;
constexpr double AREA = 201.88;
constexpr int PASSI_NEWTON = 4;

void piega_superficie() {
  Eigen::MatrixXd a;
  Eigen::VectorXd b;
  condizioni(a, b);
  const int n = nbersagli * INCOGNITE_BUMP;
  // Every displacement is linear in the unknowns: column k moves the points
  // by the bend of unit vector k.
  Eigen::MatrixXd sposta(3 * NUM_PUNTI, n);
  Eigen::VectorXd p0(3 * NUM_PUNTI);
  static double unita[BERSAGLI_MAX * INCOGNITE_BUMP];
  for (int k = 0; k < n; k++) {
    for (int i = 0; i < n; i++) unita[i] = (i == k) ? 1 : 0;
    for (int v = 0; v < NUM_PUNTI; v++) {
      Vettore d;
      Eigen::Matrix3d j;
      piega(unita, posizione[v], d, j);
      sposta.block<3, 1>(3 * v, k) = d;
    }
  }
  for (int v = 0; v < NUM_PUNTI; v++) p0.segment<3>(3 * v) = posizione[v];
  Eigen::VectorXd u = a.completeOrthogonalDecomposition().solve(b);
  Eigen::MatrixXd a2(a.rows() + 2, n);
  Eigen::VectorXd b2(a.rows() + 2);
  a2.topRows(a.rows()) = a;
  b2.head(a.rows()) = b;
  for (int passo = 0; passo < PASSI_NEWTON; passo++) {
    double volume, area;
    Eigen::VectorXd gv, ga;
    volume_e_area(p0 + sposta * u, volume, area, gv, ga);
    std::fprintf(stderr, "bend step %d: volume %.5f area %.5f\n", passo, volume,
                 area);
    a2.row(a.rows()) = gv.transpose() * sposta;
    a2.row(a.rows() + 1) = ga.transpose() * sposta;
    b2[a.rows()] = VOLUME - volume + a2.row(a.rows()).dot(u);
    b2[a.rows() + 1] = AREA - area + a2.row(a.rows() + 1).dot(u);
    u = a2.completeOrthogonalDecomposition().solve(b2);
  }
  for (int i = 0; i < u.size(); i++) incognita[i] = u[i];
  std::fprintf(stderr, "bend: %d conditions, residual %.3g\n", int(a.rows()),
               (a * u - b).norm());
  static Vettore nuova[NUM_PUNTI];
  double massimo = 0, lungo_normale = 0;
  for (int v = 0; v < NUM_PUNTI; v++) {
    Vettore d;
    Eigen::Matrix3d j;
    piega(incognita, posizione[v], d, j);
    nuova[v] = posizione[v] + d;
    massimo = std::fmax(massimo, d.norm());
    lungo_normale = std::fmax(lungo_normale, std::fabs(d.dot(normale[v])));
    // Normals follow the inverse transpose of the bend's Jacobian.
    const Eigen::Matrix3d jj = Eigen::Matrix3d::Identity() + j;
    if (jj.determinant() <= 0.2) {
      std::fprintf(stderr, "the bend folds space at point %d\n", v);
      std::exit(1);
    }
    normale[v] = (jj.inverse().transpose() * normale[v]).normalized();
  }
  for (int v = 0; v < NUM_PUNTI; v++) posizione[v] = nuova[v];
  std::fprintf(stderr, "bend: largest move %.4f, %.4f along the normal\n",
               massimo, lungo_normale);
}

void aggiungi_bersaglio(int v, const Vettore &p, int componenti,
                        double raggio) {
  if (nbersagli == BERSAGLI_MAX) {
    std::fprintf(stderr, "too many bumps\n");
    std::exit(1);
  }
  Bersaglio &s = bersaglio[nbersagli];
  s.vertice = v;
  s.posizione = p;
  s.componenti = componenti;
  s.con_normale = false;
  raggio_bump[nbersagli++] = raggio;
}

// Bumps that carry a point onto a position with a normal reach 0.8 around
// it: wide enough to bend gently, narrow enough to keep the outline inside
// the sphere through the axis points. Those that pin a single coordinate
// (extents, opening, tube) reach 0.6, so they stay off the others' points.
constexpr double RAGGIO_RIGA = 0.8;
constexpr double RAGGIO_MISURA = 0.6;
constexpr double RAGGIO_LIBERO = 1.2;

// ---------------------------------------------------------------------------
// Rows of the declaration that are fixed in advance.

struct PuntoFisso {
  int id;
  Vettore posizione;
  Vettore normale;
};

// Points placed by the bend, and the ids they take; point 1 is point 0
// mirrored in y and comes with it.
const PuntoFisso PUNTI_FISSI[] = {
    {0, {3.87809, -0.509259, 1.87963}, {-0.654012, 0.633382, -0.413637}},
    {4, {4.21875, -0.71875, 0.4375}, {-0.707107, 0.707107, 0}},
    {1083, {0.875, -2.79688, -0.609375}, {-0.895454, -0.398879, -0.197628}},
};
constexpr int NUM_FISSI = 3;
int vertice_fisso[NUM_FISSI];

// The outermost points: +z, -z, -y, -x, +y, +x.
constexpr int ID_ESTREMI[6] = {223, 226, 258, 259, 262, 265};
// The first quad gives triangles 0 and 1; the last triangle is fixed too.
constexpr int ID_PRIMO_QUAD[4] = {7, 422, 812, 411};
constexpr int ID_ULTIMO_TRIANGOLO[3] = {498, 174, 811};

// Extents, opening and tube of the rings, where they cross the axes and
// the plane z = 0.
constexpr double ESTREMO_XY = 4.43106;
constexpr double ESTREMO_Z = 2.99;
constexpr double APERTURA = 2.50391;
constexpr double ALTEZZA_APERTURA = 1.01;
constexpr double TUBO = 0.956597;

// The points that become (ESTREMO_XY, 0, 0) and (0, 0, ESTREMO_Z).
int vertice_x, vertice_z;

void scegli_bersagli() {
  vertice_x = estremo(Vettore::UnitX());
  vertice_z = estremo(Vettore::UnitZ());
  aggiungi_bersaglio(vertice_x, Vettore(ESTREMO_XY, 0, 0), 1, RAGGIO_MISURA);
  aggiungi_bersaglio(vertice_z, Vettore(0, 0, ESTREMO_Z), 4, RAGGIO_MISURA);
  aggiungi_bersaglio(interno(Vettore::UnitX()), Vettore(APERTURA, 0, 0), 1,
                     RAGGIO_MISURA);
  aggiungi_bersaglio(interno(Vettore::UnitZ()), Vettore(0, 0, ALTEZZA_APERTURA),
                     4, RAGGIO_MISURA);
  // The widest point of the +x ring's section by z = 0, on the +y side.
  int tubo = -1;
  for (int v = 0; v < NUM_PUNTI; v++) {
    const Vettore p = posizione[v];
    if (std::fabs(p.z()) > 1e-9 || p.x() < 1 || p.y() < 0) continue;
    if (tubo < 0 || p.y() > posizione[tubo].y()) tubo = v;
  }
  aggiungi_bersaglio(tubo, Vettore(0, TUBO, 0), 2, RAGGIO_MISURA);
  // Free bumps, bound by no point: they give the volume and the area room.
  const Vettore liberi[] = {
      {2.95, 0, 2.25}, {2.0, 0, 0.8}, {2.45, 0.96, 1.41}, {0.8, 0.8, 2.0}};
  for (const Vettore &l : liberi)
    aggiungi_bersaglio(piu_vicino(l), l, 0, RAGGIO_LIBERO);
  for (int k = 0; k < NUM_FISSI; k++) {
    const PuntoFisso &f = PUNTI_FISSI[k];
    vertice_fisso[k] = piu_vicino(f.posizione);
    aggiungi_bersaglio(vertice_fisso[k], f.posizione, 7, RAGGIO_RIGA);
    bersaglio[nbersagli - 1].con_normale = true;
    bersaglio[nbersagli - 1].normale = f.normale;
  }
}

// ---------------------------------------------------------------------------
// Rounding to the declared digits.

// Every declared number: six significant digits at most, written as a plain
// decimal, exact zero as 0 (never -0).
void formatta(double x, char *testo) {
  if (x == 0) {
    std::strcpy(testo, "0");
    return;
  }
  char e[32];
  std::snprintf(e, sizeof e, "%.5e", std::fabs(x));
  const char cifre[6] = {e[0], e[2], e[3], e[4], e[5], e[6]};
  const int esponente = std::atoi(e + 8);
  char *t = testo;
  if (x < 0) *t++ = '-';
  if (esponente < 0) {
    *t++ = '0';
    *t++ = '.';
    for (int k = 0; k < -esponente - 1; k++) *t++ = '0';
    for (char c : cifre) *t++ = c;
  } else {
    for (int k = 0; k < 6 || k <= esponente; k++) {
      if (k == esponente + 1) *t++ = '.';
      *t++ = k < 6 ? cifre[k] : '0';
    }
  }
  *t = 0;
  if (std::strchr(testo, '.')) {
    while (t[-1] == '0') *--t = 0;
    if (t[-1] == '.') *--t = 0;
  }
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

double valore[NUM_PUNTI][6];  // written x, y, z, nx, ny, nz of every point
int normali_ritoccate;        // orbits whose normal digits were moved

bool invariante(const Vettore &v, const int *stabile, int nstabili) {
  for (int k = 0; k < nstabili; k++)
    if (applica(stabile[k], v) != v) return false;
  return true;
}

// Rounding each component on its own can leave the length outside the
// sixth digit; the last digits are then moved, least change first, keeping
// zeros and the point's own symmetries.
Vettore normale_unitaria(const Vettore &n, const int *stabile, int nstabili) {
  const Vettore r(arrotonda(n.x()), arrotonda(n.y()), arrotonda(n.z()));
  auto fuori = [](const Vettore &v) {
    return v.norm() < 0.9999995 || v.norm() > 1.0000006;
  };
  if (!fuori(r)) return r;
  normali_ritoccate++;
  Vettore migliore = r;
  for (int k = 0; k < 27; k++) {
    const int passo[3] = {k % 3 - 1, k / 3 % 3 - 1, k / 9 - 1};
    Vettore c;
    for (int i = 0; i < 3; i++)
      c[i] = arrotonda(r[i] + passo[i] * ultima_cifra(r[i]));
    if (!invariante(c, stabile, nstabili)) continue;
    if (std::fabs(c.norm() - 1) < std::fabs(migliore.norm() - 1)) migliore = c;
  }
  if (fuori(migliore)) {
    std::fprintf(stderr, "no digits give a unit normal\n");
    std::exit(1);
  }
  return migliore;
}

// Rounds one point of every symmetry orbit and writes the others as its
// exact mirror images, so the written digits are symmetric too.
void arrotonda_punti() {
  static bool fatto[NUM_PUNTI];
  for (bool &f : fatto) f = false;
  normali_ritoccate = 0;
  // The fixed rows go first, so that their orbits are written from them.
  for (int i = -NUM_FISSI; i < NUM_PUNTI; i++) {
    const int v = i < 0 ? vertice_fisso[NUM_FISSI + i] : i;
    if (fatto[v]) continue;
    int stabile[NUM_SIMMETRIE], nstabili = 0;
    for (int e = 0; e < NUM_SIMMETRIE; e++)
      if (immagine[e][v] == v) stabile[nstabili++] = e;
    Vettore p = Vettore::Zero(), n = Vettore::Zero();
    for (int k = 0; k < nstabili; k++) {
      p += applica(stabile[k], posizione[v]);
      n += applica(stabile[k], normale[v]);
    }
    p = Vettore(arrotonda(p.x() / nstabili), arrotonda(p.y() / nstabili),
                arrotonda(p.z() / nstabili));
    n = normale_unitaria(n.normalized(), stabile, nstabili);
    for (int k = 0; k < NUM_FISSI; k++)
      if (vertice_fisso[k] == v) {
        // The bend turned the normal onto the row's own; keep its digits.
        if ((n - PUNTI_FISSI[k].normale).norm() > 2e-6 ||
            p != PUNTI_FISSI[k].posizione) {
          std::fprintf(stderr, "the bend missed the row of point %d\n",
                       PUNTI_FISSI[k].id);
          std::exit(1);
        }
        n = PUNTI_FISSI[k].normale;
      }
    if (!invariante(p, stabile, nstabili) ||
        !invariante(n, stabile, nstabili)) {
      std::fprintf(stderr, "point %d lost its symmetry\n", v);
      std::exit(1);
    }
    for (int e = 0; e < NUM_SIMMETRIE; e++) {
      const int u = immagine[e][v];
      const Vettore pu = applica(e, p), nu = applica(e, n);
      for (int c = 0; c < 3; c++) {
        valore[u][c] = pu[c] + 0.0;  // + 0.0 turns -0 into 0
        valore[u][3 + c] = nu[c] + 0.0;
      }
      fatto[u] = true;
    }
  }
}

Vettore scritto(int v, int da) {
  return Vettore(valore[v][da], valore[v][da + 1], valore[v][da + 2]);
}

// ---------------------------------------------------------------------------
// Triangles.

// Cosine between a triangle's right-hand normal and the sum of its
// corners' normals.
double coseno(const int *t) {
  const Vettore a = scritto(t[0], 0), b = scritto(t[1], 0),
                c = scritto(t[2], 0);
  const Vettore f = (b - a).cross(c - a);
  const Vettore s = scritto(t[0], 3) + scritto(t[1], 3) + scritto(t[2], 3);
  return f.dot(s) / (f.norm() * s.norm());
}

double coseno_quad(const int *q, bool gira) {
  int t[2][3];
  taglia(q, gira, t);
  return std::fmin(coseno(t[0]), coseno(t[1]));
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

void gradi(int *grado) {
  for (int v = 0; v < NUM_PUNTI; v++) grado[v] = 0;
  for (int f = 0; f < livello2.nquad; f++) {
    int t[2][3];
    taglia(livello2.q[f], girato[f], t);
    for (const auto &tt : t)
      for (int v : tt) grado[v]++;
  }
}

void sfoltisci_grado_sei() {
  static int grado[NUM_PUNTI];
  static bool toccato[NUM_PUNTI];  // a corner of a quad cut the other way
  gradi(grado);
  for (int v = 0; v < NUM_PUNTI; v++) toccato[v] = false;
  int sei = 0;
  for (int v = 0; v < NUM_PUNTI; v++) sei += grado[v] == 6;
  for (int f = 0; f < livello2.nquad; f++)
    if (girato[f])
      for (int k = 0; k < 4; k++) toccato[livello2.q[f][k]] = true;
  for (int k = 0; k < livello2.nquad && sei > GRADO_SEI; k++) {
    const int f = k * PASSO_SPARSO % livello2.nquad;
    const int *q = livello2.q[f];
    bool libero = !girato[f];
    for (int c = 0; c < 4; c++) libero = libero && !toccato[q[c]];
    if (!libero || coseno_quad(q, true) < COSENO_DA_GIRARE) continue;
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

void triangola() {
  for (int f = 0; f < livello2.nquad; f++) {
    const int *q = livello2.q[f];
    girato[f] = coseno_quad(q, false) < COSENO_DA_GIRARE &&
                coseno_quad(q, true) > coseno_quad(q, false);
  }
  sfoltisci_grado_sei();
  for (int f = 0; f < livello2.nquad; f++) {
    int t[2][3];
    taglia(livello2.q[f], girato[f], t);
    for (int k = 0; k < 3; k++) {
      triangolo[2 * f][k] = t[0][k];
      triangolo[2 * f + 1][k] = t[1][k];
    }
  }
}

// ---------------------------------------------------------------------------
// Ids. The points keep the order of the subdivision (old points, edge
// points, quad points) except those whose ids are fixed, which swap places
// with the point that held their id.

int id_di[NUM_PUNTI];  // written id of every point
int punto_con_id[NUM_PUNTI];

void fissa_id(int v, int id) {
  const int altro = punto_con_id[id], vecchio = id_di[v];
  punto_con_id[vecchio] = altro;
  id_di[altro] = vecchio;
  punto_con_id[id] = v;
  id_di[v] = id;
}

void numera() {
  for (int v = 0; v < NUM_PUNTI; v++) id_di[v] = punto_con_id[v] = v;
  static int fissato[NUM_PUNTI];
  int nfissati = 0;
  auto fissa = [&](int v, int id) {
    for (int k = 0; k < nfissati; k++)
      if (fissato[k] == v) {
        std::fprintf(stderr, "point %d would need two ids\n", v);
        std::exit(1);
      }
    fissato[nfissati++] = v;
    fissa_id(v, id);
  };
  fissa(vertice_fisso[0], 0);
  fissa(immagine[2][vertice_fisso[0]], 1);
  fissa(vertice_fisso[1], 4);
  fissa(vertice_fisso[2], 1083);
  fissa(vertice_z, ID_ESTREMI[0]);
  fissa(immagine[1][vertice_z], ID_ESTREMI[1]);
  fissa(immagine[10][vertice_x], ID_ESTREMI[2]);
  fissa(immagine[4][vertice_x], ID_ESTREMI[3]);
  fissa(immagine[8][vertice_x], ID_ESTREMI[4]);
  fissa(vertice_x, ID_ESTREMI[5]);
  // Triangles 0 and 1 are (q0, q1, q3) and (q1, q2, q3) of the first quad.
  const int *primi = triangolo[0], *secondi = triangolo[1];
  fissa(primi[0], ID_PRIMO_QUAD[0]);
  fissa(primi[1], ID_PRIMO_QUAD[1]);
  fissa(secondi[1], ID_PRIMO_QUAD[2]);
  fissa(primi[2], ID_PRIMO_QUAD[3]);
  const int *ultimo = triangolo[NUM_TRIANGOLI - 1];
  for (int k = 0; k < 3; k++) fissa(ultimo[k], ID_ULTIMO_TRIANGOLO[k]);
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

// How far q lies from the limit surface (its triangles through the points
// p with normals n, before the bend), and how far the surface's normal
// there turns from m.
void dal_limite(const Vettore &q, const Vettore *p, const Vettore *n,
                const Vettore &m, double &distanza, double &angolo) {
  distanza = 1e9;
  angolo = 0;
  for (int f = 0; f < livello2.nquad; f++) {
    int t[2][3];
    taglia(livello2.q[f], false, t);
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

bool sull_asse(int v) {
  int zeri = 0;
  for (int c = 0; c < 3; c++) zeri += valore[v][c] == 0;
  return zeri == 2;
}

void controlla(bool vero, const char *cosa) {
  if (vero) return;
  std::fprintf(stderr, "the surface fails: %s\n", cosa);
  std::exit(1);
}

// Rounding to six digits must not make a new extreme: every other point
// keeps this far inside the extents and the sphere.
constexpr double MARGINE = 5e-6;

void controlla_e_riporta(const Vettore *prima, const Vettore *normale_prima) {
  double peggiore = 1, volume = 0, area = 0, lontano = 0;
  for (const int *t : triangolo) {
    peggiore = std::fmin(peggiore, coseno(t));
    const Vettore a = scritto(t[0], 0), b = scritto(t[1], 0),
                  c = scritto(t[2], 0);
    volume -= a.dot(b.cross(c)) / 6;
    area += (b - a).cross(c - a).norm() / 2;
  }
  static int grado[NUM_PUNTI];
  for (const int *t : triangolo)
    for (int k = 0; k < 3; k++) grado[t[k]]++;
  int sei = 0, minimo = 99, massimo = 0;
  for (int v = 0; v < NUM_PUNTI; v++) {
    sei += grado[v] == 6;
    minimo = std::min(minimo, grado[v]);
    massimo = std::max(massimo, grado[v]);
    const Vettore p = scritto(v, 0);
    const double l = scritto(v, 3).norm();
    controlla(l >= 0.9999995 && l <= 1.0000006, "a normal is not unit");
    if (sull_asse(v)) continue;
    lontano = std::fmax(lontano, p.norm());
    controlla(std::fabs(p.x()) < ESTREMO_XY - MARGINE &&
                  std::fabs(p.y()) < ESTREMO_XY - MARGINE &&
                  p.norm() < ESTREMO_XY - MARGINE,
              "a point reaches the extent or the sphere");
    controlla(std::fabs(p.z()) < ESTREMO_Z - MARGINE,
              "a point reaches the top");
  }
  controlla(peggiore >= 0.97, "a triangle turns from its corner normals");
  controlla(minimo >= 4 && massimo <= 12,
            "a point has too few or many triangles");
  std::fprintf(stderr,
               "volume %.4f, area %.4f, worst cosine %.5f, %d points of "
               "degree six, degrees %d to %d, farthest point off the axes "
               "%.6f\n",
               volume, area, peggiore, sei, minimo, massimo, lontano);
  double angolo_minimo = M_PI;
  for (const int *t : triangolo)
    for (int k = 0; k < 3; k++) {
      const Vettore a = scritto(t[k], 0), b = scritto(t[(k + 1) % 3], 0),
                    c = scritto(t[(k + 2) % 3], 0);
      angolo_minimo =
          std::fmin(angolo_minimo,
                    std::acos((b - a).normalized().dot((c - a).normalized())));
    }
  std::fprintf(stderr,
               "smallest angle of a triangle %.1f degrees; last digits moved "
               "in the normals of %d orbits\n",
               angolo_minimo * 180 / M_PI, normali_ritoccate);
  for (int k = 0; k < NUM_FISSI; k++) {
    const int v = vertice_fisso[k];
    double distanza, angolo;
    dal_limite(PUNTI_FISSI[k].posizione, prima, normale_prima,
               PUNTI_FISSI[k].normale, distanza, angolo);
    std::fprintf(stderr,
                 "point %d: %.4f off the limit surface, whose normal there "
                 "turns %.1f degrees from the row's; its point slid %.4f\n",
                 PUNTI_FISSI[k].id, distanza, angolo * 180 / M_PI,
                 (posizione[v] - prima[v]).norm());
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

bool scrivi(const char *percorso) {
  std::FILE *f = std::fopen(percorso, "w");
  if (!f) return false;
  std::fputs(TESTA, f);
  for (int id = 0; id < NUM_PUNTI; id++) {
    const int v = punto_con_id[id];
    std::fputs("    {", f);
    for (int c = 0; c < 6; c++) {
      char testo[32];
      formatta(valore[v][c], testo);
      std::fprintf(f, c ? ", %s" : "%s", testo);
    }
    std::fputs("},\n", f);
  }
  std::fputs(MEZZO, f);
  for (const int *t : triangolo)
    std::fprintf(f, "    {%d, %d, %d},\n", id_di[t[0]], id_di[t[1]],
                 id_di[t[2]]);
  std::fputs(CODA, f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  costruisci_gabbia(GABBIA, gabbia);
  suddividi(gabbia, livello1);
  suddividi(livello1, livello2);
  limite(livello2, posizione, normale);
  trova_immagini();
  static Vettore prima[NUM_PUNTI];
  for (int v = 0; v < NUM_PUNTI; v++) prima[v] = posizione[v];
  static Vettore normale_prima[NUM_PUNTI];
  for (int v = 0; v < NUM_PUNTI; v++) normale_prima[v] = normale[v];
  scegli_bersagli();
  // The cut of the quads depends on the bent surface and the volume and
  // area on the cut: bend once with the natural cut, then again with the
  // cut that surface chose.
  for (int volta = 0; volta < 2; volta++) {
    for (int v = 0; v < NUM_PUNTI; v++) {
      posizione[v] = prima[v];
      normale[v] = normale_prima[v];
    }
    piega_superficie();
    arrotonda_punti();
    triangola();
  }
  numera();
  controlla_e_riporta(prima, normale_prima);
  return scrivi(argv[1]) ? 0 : 1;
}
