// The libraries' own share of opening a file: the calls the reader makes
// into Assimp and meshoptimizer, with the reader's flags and targets, and
// nothing else. Only the calls are timed; what joins them (gathering the
// positions and corners into arrays, and the points that the coarse pass
// left for the quadric pass) is left out, so the figure is the least any
// program built on these libraries must pay.
//
//   solo_librerie FILE
//
// Writes the seconds of all the calls, then each step's milliseconds as
// lettura=, saldatura=, grossolana= and quadrica=, on the descriptor
// named by PRIMO_FRAME_FD, or on standard output without it.
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "curvalia.h"
#include "funzioni_lettori.h"
#include "parametri.h"
#include "semplificazione.h"

namespace {

using Orologio = std::chrono::steady_clock;

double secondi_da(Orologio::time_point inizio) {
  return std::chrono::duration<double>(Orologio::now() - inizio).count();
}

// Every point and triangle of the scene's meshes, in the forms the reader
// hands the library: doubles to weld, floats to simplify.
struct Maglia {
  std::vector<double> posizioni;
  lettore::Posizioni posizioni_float;
  std::vector<unsigned> triangoli;
};

void raccogli(const aiScene &scena, Maglia &m) {
  for (unsigned k = 0; k < scena.mNumMeshes; k++) {
    const aiMesh &maglia = *scena.mMeshes[k];
    const unsigned base = unsigned(m.posizioni.size() / 3);
    for (unsigned i = 0; i < maglia.mNumVertices; i++)
      m.posizioni.insert(m.posizioni.end(),
                         {maglia.mVertices[i].x, maglia.mVertices[i].y,
                          maglia.mVertices[i].z});
    for (unsigned f = 0; f < maglia.mNumFaces; f++) {
      const aiFace &faccia = maglia.mFaces[f];
      for (unsigned j = 1; j + 1 < faccia.mNumIndices; j++)
        m.triangoli.insert(m.triangoli.end(), {base + faccia.mIndices[0],
                                               base + faccia.mIndices[j],
                                               base + faccia.mIndices[j + 1]});
    }
  }
}

size_t punti_usati(const std::vector<unsigned> &t, size_t npunti) {
  std::vector<char> usato(npunti, 0);
  size_t n = 0;
  for (unsigned a : t) n += !usato[a], usato[a] = 1;
  return n;
}

std::vector<unsigned> grossolano(const Maglia &m,
                                 const std::vector<unsigned> &t, size_t npunti,
                                 float limite, float &errore) {
  std::vector<unsigned> d(t.size());
  d.resize(meshopt_simplifySloppy(
      d.data(), t.data(), t.size(), m.posizioni_float.data(), npunti,
      3 * sizeof(float), 3 * lettore::BERSAGLIO_GROSSOLANO, limite, &errore));
  return d;
}

[[noreturn]] void fallisci(const char *che) {
  std::fprintf(stderr, "solo_librerie: %s\n", che);
  std::exit(1);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: solo_librerie FILE\n");
    return 2;
  }
  // Under the malloc setting that the viewer gives its readers, so that
  // the bar is the libraries' work done as the reader does it.
  if (std::getenv(VARIABILE_MALLOC) == nullptr) {
    setenv(VARIABILE_MALLOC, MALLOC_LETTORE, 0);
    execv("/proc/self/exe", argv);
    fallisci("cannot start again under the readers' malloc setting");
  }
  double passo[4] = {0.0, 0.0, 0.0, 0.0};

  Orologio::time_point inizio = Orologio::now();
  Assimp::Importer importatore;
  lettore::prepara_importatore(importatore);
  const aiScene *scena = importatore.ReadFile(argv[1], lettore::FLAG_LETTURA);
  passo[0] = secondi_da(inizio);
  if (!scena) fallisci(importatore.GetErrorString());
  Maglia maglia;
  raccogli(*scena, maglia);
  const size_t npunti = maglia.posizioni.size() / 3;

  inizio = Orologio::now();
  std::vector<unsigned> mappa(npunti);
  const size_t saldati = meshopt_generateVertexRemap(
      mappa.data(), nullptr, npunti, maglia.posizioni.data(), npunti,
      3 * sizeof(double));
  std::vector<double> saldate(3 * saldati);
  meshopt_remapVertexBuffer(saldate.data(), maglia.posizioni.data(), npunti,
                            3 * sizeof(double), mappa.data());
  passo[1] = secondi_da(inizio);
  for (unsigned &a : maglia.triangoli) a = mappa[a];
  maglia.posizioni_float.assign(saldate.begin(), saldate.end());

  std::vector<unsigned> t = maglia.triangoli;
  float errore = 0.0f;
  if (t.size() / 3 > lettore::SOGLIA_GROSSOLANA) {
    // Let go to its target first, held to its share of the error only
    // when that was too much: as many passes as the reader makes.
    inizio = Orologio::now();
    std::vector<unsigned> d = grossolano(maglia, t, saldati, FLT_MAX, errore);
    if (errore > lettore::ERRORE_GROSSOLANO)
      d = grossolano(maglia, t, saldati, lettore::ERRORE_GROSSOLANO, errore);
    passo[2] = secondi_da(inizio);
    if (!d.empty()) t = std::move(d);
  }

  // The quadric pass gets what the reader gives it: the points that the
  // triangles left still use, with the corners of the file's box.
  const lettore::PuntiUsati usati =
      lettore::punti_usati_soli(maglia.posizioni_float, t);
  const lettore::Posizioni &p =
      usati.tutti ? maglia.posizioni_float : usati.posizioni;
  const std::vector<unsigned> &q = usati.tutti ? t : usati.triangoli;
  inizio = Orologio::now();
  std::vector<unsigned> finali(q.size());
  finali.resize(meshopt_simplify(finali.data(), q.data(), q.size(), p.data(),
                                 p.size() / 3, 3 * sizeof(float),
                                 3 * size_t(MAX_FACCE), lettore::ERRORE_MASSIMO,
                                 0, &errore));
  passo[3] = secondi_da(inizio);
  // The reader would go on with more passes; this measure would then
  // stand for less than its work.
  if (finali.size() > 3 * size_t(MAX_FACCE) ||
      punti_usati(finali, p.size() / 3) > size_t(MAX_PUNTI))
    fallisci("one quadric pass does not fit this file to the store");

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
