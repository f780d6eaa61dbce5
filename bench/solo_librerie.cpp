// The libraries' own share of opening a file: the calls the reader makes
// into Assimp and meshoptimizer, with the reader's flags and targets, and
// nothing else. Only the calls are timed; what joins them (gathering the
// positions and corners into arrays) is left out, so the figure is the
// least any program built on these libraries must pay.
//
//   solo_librerie FILE
//
// Writes the seconds of all the calls, then each step's milliseconds as
// lettura=, saldatura=, grossolana= and quadrica=, on the descriptor
// named by PRIMO_FRAME_FD, or on standard output without it.
#include <assimp/config.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned FLAG_LETTURA = 0;
constexpr size_t FACCE_GROSSOLANA = 40000;
constexpr size_t FACCE_FINALI = 4000;
constexpr float ERRORE_MASSIMO = 0.01f;

using Orologio = std::chrono::steady_clock;

double secondi_da(Orologio::time_point inizio) {
  return std::chrono::duration<double>(Orologio::now() - inizio).count();
}

// Every triangle of the scene's meshes, as the simplifier takes them.
void raccogli(const aiScene &scena, std::vector<float> &posizioni,
              std::vector<unsigned> &indici) {
  for (unsigned m = 0; m < scena.mNumMeshes; m++) {
    const aiMesh &maglia = *scena.mMeshes[m];
    const unsigned base = unsigned(posizioni.size() / 3);
    for (unsigned i = 0; i < maglia.mNumVertices; i++)
      posizioni.insert(posizioni.end(),
                       {maglia.mVertices[i].x, maglia.mVertices[i].y,
                        maglia.mVertices[i].z});
    for (unsigned f = 0; f < maglia.mNumFaces; f++) {
      const aiFace &faccia = maglia.mFaces[f];
      for (unsigned k = 1; k + 1 < faccia.mNumIndices; k++)
        indici.insert(indici.end(),
                      {base + faccia.mIndices[0], base + faccia.mIndices[k],
                       base + faccia.mIndices[k + 1]});
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: solo_librerie FILE\n");
    return 2;
  }
  double passo[4];

  Orologio::time_point inizio = Orologio::now();
  Assimp::Importer importatore;
  importatore.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  const aiScene *scena = importatore.ReadFile(argv[1], FLAG_LETTURA);
  passo[0] = secondi_da(inizio);
  if (!scena) {
    std::fprintf(stderr, "solo_librerie: %s\n", importatore.GetErrorString());
    return 1;
  }
  std::vector<float> posizioni;
  std::vector<unsigned> indici;
  raccogli(*scena, posizioni, indici);
  const size_t npunti = posizioni.size() / 3;

  inizio = Orologio::now();
  std::vector<unsigned> mappa(npunti);
  const size_t saldati =
      meshopt_generateVertexRemap(mappa.data(), indici.data(), indici.size(),
                                  posizioni.data(), npunti, 3 * sizeof(float));
  std::vector<float> posizioni_saldate(3 * saldati);
  meshopt_remapVertexBuffer(posizioni_saldate.data(), posizioni.data(), npunti,
                            3 * sizeof(float), mappa.data());
  meshopt_remapIndexBuffer(indici.data(), indici.data(), indici.size(),
                           mappa.data());
  passo[1] = secondi_da(inizio);

  inizio = Orologio::now();
  std::vector<unsigned> grossolani(indici.size());
  float errore = 0.0f;
  grossolani.resize(meshopt_simplifySloppy(
      grossolani.data(), indici.data(), indici.size(), posizioni_saldate.data(),
      saldati, 3 * sizeof(float), 3 * FACCE_GROSSOLANA, 1.0f, &errore));
  passo[2] = secondi_da(inizio);

  inizio = Orologio::now();
  std::vector<unsigned> finali(grossolani.size());
  finali.resize(meshopt_simplify(finali.data(), grossolani.data(),
                                 grossolani.size(), posizioni_saldate.data(),
                                 saldati, 3 * sizeof(float), 3 * FACCE_FINALI,
                                 ERRORE_MASSIMO, 0, &errore));
  passo[3] = secondi_da(inizio);

  const char *fd = std::getenv("PRIMO_FRAME_FD");
  char riga[160];
  const int n = std::snprintf(
      riga, sizeof riga,
      "%.6f lettura=%.3f saldatura=%.3f grossolana=%.3f quadrica=%.3f\n",
      passo[0] + passo[1] + passo[2] + passo[3], 1e3 * passo[0], 1e3 * passo[1],
      1e3 * passo[2], 1e3 * passo[3]);
  return write(fd ? std::atoi(fd) : STDOUT_FILENO, riga, size_t(n)) == n ? 0
                                                                         : 1;
}
