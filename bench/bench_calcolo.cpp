// What the store and the movement code cost on the built-in surface,
// beside a plain loop that does the same arithmetic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curvalia.h"
#include "dichiarazione_poliedro.h"
#include "funzioni_inserimento.h"
#include "funzioni_movimento.h"
#include "misura.h"

namespace {

// The reference: the same two matrix-vector products per point and cross
// product per face, on contiguous arrays of doubles that hold nothing else.
struct Riferimento {
  int npunti, nfacce;
  double matrice[16], matrice_rot[16];
  double coord[MAX_PUNTI][4], normale[MAX_PUNTI][4];
  double coord_t[MAX_PUNTI][4], normale_t[MAX_PUNTI][4];
  int triangoli[MAX_FACCE][3];
  double normale_faccia[MAX_FACCE][4];
};
Riferimento rif;

void prodotto(const double mat[16], const double v[4], double r[4]) {
  for (int i = 0; i < 4; i++)
    r[i] = mat[4 * i] * v[0] + mat[4 * i + 1] * v[1] + mat[4 * i + 2] * v[2] +
           mat[4 * i + 3] * v[3];
}

void trasforma_riferimento(Riferimento &r) {
  for (int i = 0; i < r.npunti; i++) {
    prodotto(r.matrice, r.coord[i], r.coord_t[i]);
    prodotto(r.matrice_rot, r.normale[i], r.normale_t[i]);
  }
  for (int j = 0; j < r.nfacce; j++) {
    const double *p0 = r.coord_t[r.triangoli[j][0]];
    const double *p1 = r.coord_t[r.triangoli[j][1]];
    const double *p2 = r.coord_t[r.triangoli[j][2]];
    const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    double *n = r.normale_faccia[j];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    n[3] = 1.0;
  }
}

void esci_se(bool guasto, const char *che) {
  if (!guasto) return;
  std::fprintf(stderr, "bench_calcolo: %s\n", che);
  std::exit(1);
}

// The surface after one turn, and the reference filled from the same data.
// Both must give the same numbers, or the comparison means nothing.
void prepara(void) {
  inizializza_poliedro();
  Ruota_oggetto(0.3, 0.2, 0);
  ApplicaTrasformazioni(0);
  const Poliedro &p = ElencoPoliedri[0];
  rif.npunti = p.npunti;
  rif.nfacce = p.nfacce;
  std::memcpy(rif.matrice, p.matrice, sizeof rif.matrice);
  std::memcpy(rif.matrice_rot, p.matrice_rot, sizeof rif.matrice_rot);
  for (int i = 0; i < p.npunti; i++) {
    std::memcpy(rif.coord[i], p.punti[i].coord, sizeof rif.coord[i]);
    std::memcpy(rif.normale[i], p.punti[i].normale, sizeof rif.normale[i]);
  }
  for (int j = 0; j < p.nfacce; j++)
    for (int k = 0; k < 3; k++) rif.triangoli[j][k] = p.facce[j].vertici[k];
  trasforma_riferimento(rif);
  for (int i = 0; i < p.npunti; i++) {
    esci_se(std::memcmp(rif.coord_t[i], p.punti_trasf[i].coord,
                        sizeof rif.coord_t[i]) != 0,
            "reference positions differ");
    esci_se(std::memcmp(rif.normale_t[i], p.punti_trasf[i].normale,
                        sizeof rif.normale_t[i]) != 0,
            "reference normals differ");
  }
  for (int j = 0; j < p.nfacce; j++)
    esci_se(std::memcmp(rif.normale_faccia[j], p.facce[j].normale,
                        sizeof rif.normale_faccia[j]) != 0,
            "reference face normals differ");
}

void applica_slot_0(void) {
  ApplicaTrasformazioni(0);
  benchmark::ClobberMemory();
}

void applica_riferimento(void) {
  trasforma_riferimento(rif);
  benchmark::ClobberMemory();
}

// The two in turn, so that they are compared in the same moments.
void BM_ApplicaTrasformazioni(benchmark::State &state) {
  static const Fase FASI[] = {{"program_us", applica_slot_0},
                              {"reference_us", applica_riferimento}};
  a_turno(state, FASI);
}
BENCHMARK(BM_ApplicaTrasformazioni)->Apply(con_estremi);

// The ending of every character key: every face of the four slots.
void BM_Ricolorazione(benchmark::State &state) {
  for (auto _ : state) {
    ricolora_tutto();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Ricolorazione)->Apply(con_estremi);

void BM_Dichiarazione(benchmark::State &state) {
  for (auto _ : state) {
    inizializza_poliedro();
    benchmark::ClobberMemory();
  }
  // Leave the slot as the other benchmarks expect it.
  prepara();
}
BENCHMARK(BM_Dichiarazione)->Apply(con_estremi);

}  // namespace

int main(int argc, char **argv) {
  prepara();
  benchmark::AddCustomContext("surface", superficie());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
