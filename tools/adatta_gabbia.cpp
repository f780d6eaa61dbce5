// Fits the cage of the built-in surface. The build compiles it but neither
// the build nor the tests run it: it is run by hand, and prints the fitted
// values in the form the generator keeps them (GABBIA in
// genera_superficie.cpp):
//
//   adatta_gabbia
//
// Levenberg-Marquardt over the 14 free values of the cage (see
// superficie_cc.h), starting from the values found by an earlier, looser
// fit of the same cage. The residuals are, on the limit surface sampled at
// the second subdivision:
// - the axis crossings: (4.43106, 0, 0), (2.50391, 0, 0), (0, 0, 2.99) and
//   (0, 0, 1.01), and the +x ring's half-width 0.956597 where it crosses
//   z = 0;
// - the volume 106.44 and the area 201.88 (in tenths, so they weigh like
//   lengths);
// - every point off the axes inside the sphere through the axis points,
//   with a margin (only the excess counts, so the outline stays an oval
//   and no rounded corner pokes out).
// The fixed rows of points 0, 4 and 1083 are left to the generator's bend:
// the cage's four-point tube sections cannot bend tightly enough to pass
// through them with their normals, and trying only spoils the figures.
// The derivatives are central differences; each step is a damped normal
// equation solved with Eigen. Every run gives the same values.
#include <Eigen/Dense>
#include <cmath>
#include <cstdio>

#include "obiettivi.h"
#include "superficie_cc.h"

namespace {

constexpr int NUM_VALORI = 14;
constexpr int NUM_RESIDUI = 8;

// The earlier fit: the figures alone, with the radius rule.
constexpr Gabbia INIZIO = {
    0.560946, 0.569053, 2.99754,  1.03323, 2.35499,  0.456148, 1.73253,
    3.76856,  3.15503,  0.763493, 2.44698, 0.272959, 4.89369,  1.60971,
};

// The margin leaves room for the generator's bend and for the rounding.
constexpr double RAGGIO_CONCESSO = OBIETTIVI.estremo_xy - 0.002;

Gabbia da_vettore(const Eigen::VectorXd &x) {
  return {x[0], x[1], x[2], x[3],  x[4],  x[5],  x[6],
          x[7], x[8], x[9], x[10], x[11], x[12], x[13]};
}

Eigen::VectorXd a_vettore(const Gabbia &g) {
  Eigen::VectorXd x(NUM_VALORI);
  x << g.ao, g.ai, g.zo, g.zi, g.xi1, g.zi1, g.wi1, g.xo1, g.zo1, g.wo1, g.xi2,
      g.wi2, g.xo2, g.wo2;
  return x;
}

bool sull_asse(const Vettore &p, int c) {
  for (int k = 0; k < 3; k++)
    if (k != c && std::fabs(p[k]) > 1e-9) return false;
  return true;
}

Eigen::VectorXd residui(const Eigen::VectorXd &x) {
  const Rete rete = rete_fine(da_vettore(x));
  const Superficie s = limite(rete);
  double x_fuori = 0, x_dentro = 1e9, z_fuori = 0, z_dentro = 1e9, tubo = 0;
  double eccesso = 0;
  for (int v = 0; v < rete.npunti; v++) {
    const Vettore p = s.posizione[v];
    if (sull_asse(p, 0) && p.x() > 0) {
      x_fuori = std::fmax(x_fuori, p.x());
      x_dentro = std::fmin(x_dentro, p.x());
    } else if (sull_asse(p, 2) && p.z() > 0) {
      z_fuori = std::fmax(z_fuori, p.z());
      z_dentro = std::fmin(z_dentro, p.z());
    } else if (!sull_asse(p, 0) && !sull_asse(p, 1) && !sull_asse(p, 2)) {
      eccesso = std::fmax(eccesso, p.norm() - RAGGIO_CONCESSO);
    }
    if (std::fabs(p.z()) < 1e-9 && p.x() > 1) tubo = std::fmax(tubo, p.y());
  }
  int triangolo[2 * QUAD_MAX][3];
  triangoli(rete, nullptr, triangolo);
  const VolumeArea m = volume_e_area(s.posizione, triangolo, 2 * rete.nquad);
  const Obiettivi &o = OBIETTIVI;
  Eigen::VectorXd r(NUM_RESIDUI);
  r << x_fuori - o.estremo_xy, x_dentro - o.apertura, z_fuori - o.estremo_z,
      z_dentro - o.altezza_apertura, tubo - o.tubo, (m.volume - o.volume) / 10,
      (m.area - o.area) / 10, 10 * std::fmax(eccesso, 0);
  return r;
}

}  // namespace

int main() {
  Eigen::VectorXd x = a_vettore(INIZIO);
  Eigen::VectorXd r = residui(x);
  double smorzamento = 1e-3;
  for (int passo = 0; passo < 40; passo++) {
    Eigen::MatrixXd j(NUM_RESIDUI, NUM_VALORI);
    for (int k = 0; k < NUM_VALORI; k++) {
      const double h = 1e-6;
      Eigen::VectorXd piu = x, meno = x;
      piu[k] += h;
      meno[k] -= h;
      j.col(k) = (residui(piu) - residui(meno)) / (2 * h);
    }
    const Eigen::MatrixXd jtj = j.transpose() * j;
    const Eigen::VectorXd jtr = j.transpose() * r;
    for (;;) {
      Eigen::MatrixXd a = jtj;
      a.diagonal() += smorzamento * jtj.diagonal().cwiseMax(1e-9);
      const Eigen::VectorXd nuovo = x - a.ldlt().solve(jtr);
      const Eigen::VectorXd rn = residui(nuovo);
      if (rn.squaredNorm() < r.squaredNorm()) {
        x = nuovo;
        r = rn;
        smorzamento = std::fmax(smorzamento / 3, 1e-9);
        break;
      }
      smorzamento *= 4;
      if (smorzamento > 1e9) break;
    }
    std::fprintf(stderr, "step %d: residual %.6g\n", passo, r.norm());
  }
  std::fprintf(stderr, "residuals:");
  for (int k = 0; k < NUM_RESIDUI; k++) std::fprintf(stderr, " %.2g", r[k]);
  std::fprintf(stderr, "\n");
  std::printf("constexpr Gabbia GABBIA = {");
  for (int k = 0; k < NUM_VALORI; k++)
    std::printf("%s%.6g,", k % 7 ? " " : "\n    ", x[k]);
  std::printf("\n};\n");
  return 0;
}
